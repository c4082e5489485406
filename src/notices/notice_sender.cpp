/*
 * Keeps the webhook sender's queue as a state machine driven by the times and answers it is given.
 * add_message queues content. next_send says whether to send the front message, wait until
 * next_try_ms, or idle. take_result applies a post's outcome to the front message and returns the
 * log lines to write. Success pops the front; a 429 waits as asked; no answer, 408 or 5xx back off
 * through retry_waits_ms; any other status stops the sending.
 */
#include "notices/notice_sender.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "notices/webhook_message.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of the text (blanks skipped) in thousandths,
// rounded up: "64.57" gives 64570. Saturates far above any wait.
std::optional<std::uint64_t> thousandths_of(std::string_view text) {
    std::size_t at = std::min(text.find_first_not_of(" \t"), text.size());
    // Empty text, blank-only text or text that starts with anything but a digit (a sign too) gives
    // nothing.
    if (at == text.size() || !is_digit(text[at])) return std::nullopt;
    // Capping the whole part at 10^12 keeps whole * 10 and whole * 1000 far inside uint64.
    constexpr std::uint64_t whole_most = 1'000'000'000'000;
    std::uint64_t whole = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) whole = std::min(whole * 10 + (text[at] - '0'), whole_most);
    std::uint64_t thousandths = whole * 1000;
    if (at < text.size() && text[at] == '.') {
        bool beyond = false;  // a digit past the thousandths
        // place goes 100, 10, 1, then stays 0, where digits only set beyond. Example: "1.0005"
        // gives 1000, then the 5 sets beyond, so the result is 1001.
        for (std::uint64_t place = 100; ++at < text.size() && is_digit(text[at]); place /= 10) {
            if (place > 0)
                thousandths += (text[at] - '0') * place;
            else
                beyond = beyond || text[at] != '0';
        }
        thousandths += beyond;
    }
    return thousandths;
}

// The body's "retry_after": seconds, or milliseconds above 1,000.
std::optional<std::uint64_t> body_retry_after_ms(std::string_view body) {
    constexpr std::string_view key = "\"retry_after\"";
    const std::size_t found = body.find(key);
    if (found == std::string_view::npos) return std::nullopt;
    // Takes the key's first occurrence anywhere in the body without parsing the JSON. Only blanks
    // may stand between the key and its colon.
    std::string_view rest = body.substr(found + key.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t\r\n"), rest.size()));
    if (!rest.starts_with(':')) return std::nullopt;
    const std::optional<std::uint64_t> thousandths = thousandths_of(rest.substr(1));
    // Up to 1,000,000 thousandths the value counts as seconds and is already in milliseconds.
    // Above that it counts as milliseconds and is rounded up. Example: 64.57 gives 64570 ms, and
    // 1500.2 gives 1501.
    if (!thousandths || *thousandths <= 1'000'000) return thousandths;
    return (*thousandths + 999) / 1000;
}

constexpr std::size_t last_wait = std::size(retry_waits_ms) - 1;

std::uint64_t retry_wait_ms(int failures) {
    // failures starts at 1, so the first failure waits retry_waits_ms[0], and from the seventh in
    // a row on the last wait repeats.
    return retry_waits_ms[std::min(static_cast<std::size_t>(failures - 1), last_wait)];
}

}  // namespace

void add_message(sender_state& state, std::string content) {
    if (state.stopped) return;
    state.waiting.push_back(std::move(content));
    // The cap counts the front too, so at most messages_kept_most messages wait.
    if (state.waiting.size() <= messages_kept_most) return;
    // The front may be on its way: it stays.
    state.waiting.erase(std::next(state.waiting.begin()));
    ++state.dropped;
}

send_step next_send(const sender_state& state, std::uint64_t now_ms) {
    if (state.stopped || state.waiting.empty()) return {send_step::idle, 0, {}};
    if (now_ms < state.next_try_ms) return {send_step::wait, state.next_try_ms, {}};
    // The note goes in front of every try until a success clears dropped, so a retry carries it
    // too, with any newer count.
    const std::string note = state.dropped > 0 ? dropped_note(state.dropped) : "";
    return {send_step::send, 0, note + state.waiting.front()};
}

std::vector<std::string> take_result(sender_state& state, const post_result& result, std::uint64_t now_ms) {
    if (state.stopped || state.waiting.empty()) return {};
    // A post with no answer becomes status 0, which falls to the retry branch below.
    const int status = result.kind == post_result::answered ? result.status : 0;
    if (status >= 200 && status < 300) {
        state.waiting.pop_front();
        state.dropped = 0;
        state.failures = 0;
        state.next_try_ms = now_ms;
        // Recovery is logged only when a failure was logged since the last success.
        if (!std::exchange(state.failure_said, false)) return {};
        return {"Discord通知恢复发送 "};
    }
    // A rate limit neither counts as a failure nor logs anything. Without a usable wait it waits
    // rate_limit_wait_ms.
    if (status == 429) {
        state.next_try_ms =
            now_ms + retry_after_ms(result.retry_after_body, result.retry_after_header).value_or(rate_limit_wait_ms);
        return {};
    }
    // 408: the server timed the request out, as a slow network does: tried again like a 5xx.
    if (result.kind == post_result::no_answer || status == 408 || (status >= 500 && status < 600)) {
        // Example: the third failure in a row waits 120,000 ms.
        state.next_try_ms = now_ms + retry_wait_ms(++state.failures);
        if (std::exchange(state.failure_said, true)) return {};
        const std::string reason = status ? "HTTP " + std::to_string(status) : result.failure;
        return {"Discord通知发送失败,稍后重试: " + reason + " "};
    }
    // Any other status (404, 401, ...) is final: add_message and next_send both check stopped, so
    // nothing is queued or sent again.
    state.stopped = true;
    state.waiting.clear();
    return {"Discord通知发送失败: HTTP " + std::to_string(status) + ",已停止发送,请检查网址 "};
}

std::optional<std::uint64_t> retry_after_ms(std::string_view json_body, std::string_view header) {
    std::optional<std::uint64_t> wait = body_retry_after_ms(json_body);
    // The header is always read as seconds, with no milliseconds rule.
    if (!wait) wait = thousandths_of(header);
    if (!wait) return std::nullopt;
    // Not at once again after a 0, nor longer than the longest wait of a failure.
    return std::clamp<std::uint64_t>(*wait, retry_after_least_ms, retry_waits_ms[last_wait]);
}
