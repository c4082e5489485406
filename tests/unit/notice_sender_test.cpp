/*
 * Drives the notice sender's functions with a simulated millisecond clock instead of real posts.
 * The run helper queues the messages. For each scripted post result it asks next_send what to do,
 * moves the clock to the end of any wait, records the send and feeds the result back through
 * take_result, collecting the log lines it returns. The tables check the retry back-off, the
 * failure and recovery lines, rate-limit waits, statuses that stop sending, queue overflow and how
 * the retry-after value is read.
 */
#include "notices/notice_sender.h"

#include <gtest/gtest.h>

namespace {

// Seconds to whole milliseconds, truncated: s(2.5) is 2500 and s(30) is 30000.
constexpr std::uint64_t s(double seconds) { return static_cast<std::uint64_t>(seconds * 1000); }
constexpr std::uint64_t minutes(int m) { return s(60.0 * m); }

// An answered post with the given status, body and header; the last field stays empty here, while
// no_answer puts into it the reason its failure line quotes.
post_result answer(int status, std::string body = "", std::string header = "") {
    return {post_result::answered, status, std::move(body), std::move(header), ""};
}
// A post that got no answer: status 0, with the reason that failed_no_answer quotes.
const post_result no_answer = {post_result::no_answer, 0, "", "", "连接超时"};

struct sent {
    std::uint64_t at_ms;
    std::string content;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of sends; PrintTo, in the same
    // namespace as sent, is found by argument lookup to print mismatches.
    bool operator==(const sent&) const = default;
};

void PrintTo(const sent& x, std::ostream* out) { *out << "{" << x.at_ms << " ms, " << x.content << "}"; }

// The messages waiting at 0; each post is answered at once with the next result,
// and the clock sleeps as long as the sender says.
struct sending_case {
    const char* what;
    std::vector<std::string> messages;
    std::vector<post_result> results;
    std::vector<sent> sends;
    std::vector<std::string> lines = {};
};

struct sending {
    std::vector<sent> sends;
    std::vector<std::string> lines;
};

// Each result answers exactly one send, so the count of results bounds the sends; the loop ends
// early once the sender is idle or still not ready after the jump.
sending run(const sending_case& c) {
    sender_state state;
    for (const std::string& message : c.messages) add_message(state, message);
    sending out;
    std::uint64_t now = 0;
    for (const post_result& result : c.results) {
        send_step step = next_send(state, now);
        if (step.what == send_step::wait) {
            // One millisecond before until_ms the sender must still be waiting, so the wait ends
            // exactly at until_ms and not earlier.
            EXPECT_EQ(next_send(state, step.until_ms - 1).what, send_step::wait) << c.what;
            now = step.until_ms;
            step = next_send(state, now);
        }
        // A stopping status leaves next_send idle, and breaking here leaves the remaining results
        // unused.
        if (step.what != send_step::send) break;
        out.sends.push_back({now, step.content});
        // The answer's time is the send time, since every post is answered at once.
        for (std::string& line : take_result(state, result, now)) out.lines.push_back(std::move(line));
    }
    return out;
}

// The expected lines end with a space, and the failure line quotes no_answer's reason.
const std::string failed_no_answer = "Discord通知发送失败,稍后重试: 连接超时 ";
const std::string recovered = "Discord通知恢复发送 ";

// In the first case, waits of 30, 60, 120, 300, 600 and 1800 s give sends at 30, 90, 210, 510,
// 1110 and 2910 s, then one every 3600 s. In the fourth, the 429 with header 7 adds 7 s (30 to 37
// s) without moving the back-off on, so the next failure waits 60 s (to 97 s). A 429 with no value
// waits 1 s (to 98 s).
const sending_case sending_cases[] = {
    {"no answer: again after 30 s, 1, 2, 5, 10, 30 minutes, then every hour; said once",
     {"A"},
     std::vector(10, no_answer),
     {{0, "A"}, {s(30), "A"}, {s(90), "A"}, {s(210), "A"}, {s(510), "A"}, {s(1110), "A"}, {s(2910), "A"},
      {s(2910) + minutes(60), "A"}, {s(2910) + minutes(120), "A"}, {s(2910) + minutes(180), "A"}},
     {failed_no_answer}},
    {"5xx as no answer; recovered once; the next failure waits 30 s again",
     {"A", "B", "C"},
     {answer(503), answer(500), answer(204), answer(502), answer(200), answer(200)},
     {{0, "A"}, {s(30), "A"}, {s(90), "A"}, {s(90), "B"}, {s(120), "B"}, {s(120), "C"}},
     {"Discord通知发送失败,稍后重试: HTTP 503 ", recovered, "Discord通知发送失败,稍后重试: HTTP 502 ", recovered}},
    {"429: the same message again after retry_after, nothing else before it",
     {"A", "B"},
     {answer(429, R"({"message": "You are being rate limited.", "retry_after": 2.5, "global": false})"), answer(200),
      answer(200)},
     {{0, "A"}, {s(2.5), "A"}, {s(2.5), "B"}}},
    {"429 amid failures: neither a failure nor a success",
     {"A"},
     {no_answer, answer(429, "", "7"), no_answer, answer(429), answer(200)},
     {{0, "A"}, {s(30), "A"}, {s(37), "A"}, {s(97), "A"}, {s(98), "A"}},
     {failed_no_answer, recovered}},
    {"404: said once, nothing more sent",
     {"A", "B"},
     {answer(404), answer(200)},
     {{0, "A"}},
     {"Discord通知发送失败: HTTP 404,已停止发送,请检查网址 "}},
};

TEST(NoticeSender, SendsRetriesAndSaysByTheClock) {
    for (const sending_case& c : sending_cases) {
        const sending out = run(c);
        EXPECT_EQ(out.sends, c.sends) << c.what;
        EXPECT_EQ(out.lines, c.lines) << c.what;
    }
}

// Each status answers A at 0, then B is queued and the clock jumps to 600 minutes, past any retry
// wait, so only a stop leaves next_send idle; stopping statuses and 5xx each give one line, 429
// and 204 none.
TEST(NoticeSender, StatusesThatStopTheSending) {
    const struct {
        const char* what;
        int status;
        bool stops;
    } cases[] = {
        {"bad request", 400, true}, {"unauthorized", 401, true}, {"forbidden", 403, true},
        {"webhook deleted", 404, true}, {"a redirect", 301, true}, {"a server error", 500, false},
        {"the last server error", 599, false}, {"rate limited", 429, false}, {"no content", 204, false},
    };
    for (const auto& c : cases) {
        sender_state state;
        add_message(state, "A");
        const std::vector<std::string> lines = take_result(state, answer(c.status), 0);
        add_message(state, "B");
        EXPECT_EQ(next_send(state, minutes(600)).what, c.stops ? send_step::idle : send_step::send) << c.what;
        EXPECT_EQ(lines.size(), c.stops || c.status >= 500 ? 1u : 0u) << c.what;
    }
}

// With 203 added and 3 dropped the cap is 200: m0, the message being tried, stays first, m1 to m3
// are dropped, and their count prefixes m0's content.
TEST(NoticeSender, BeyondTheMostKeptTheOldestBehindTheOneTriedAreDroppedAndCounted) {
    sender_state state;
    for (int i = 0; i < 203; ++i) add_message(state, "m" + std::to_string(i));
    EXPECT_EQ(state.waiting.size(), messages_kept_most);
    EXPECT_EQ(next_send(state, 0).content, "(另有3条通知未能发送)\nm0");

    take_result(state, answer(503), 0);
    add_message(state, "m203");
    EXPECT_EQ(next_send(state, s(30)).content, "(另有4条通知未能发送)\nm0") << "a retry counts those dropped meanwhile";

    take_result(state, answer(200), s(30));
    // m1 to m4 are gone, so once m0 succeeds the next message is m5, with no prefix.
    EXPECT_EQ(next_send(state, s(30)).content, "m5") << "the count is cleared once sent";
}

// Body values up to 1000 are seconds and larger ones milliseconds, rounded up (1500.2 gives 1501),
// clamped between 100 ms and 60 minutes; the header, trimmed, counts only when the body has no
// numeric retry_after, and a date in it gives nothing.
TEST(NoticeSender, RetryAfter) {
    const struct {
        const char* what;
        std::string_view body, header;
        std::optional<std::uint64_t> ms;
    } cases[] = {
        {"seconds, decimal", R"({"retry_after": 64.57, "global": false})", "", 64'570},
        {"not at once again: at least 100 ms", R"({"retry_after":0.0001})", "", 100},
        {"nor after a 0", R"({"retry_after":0})", "", 100},
        {"1,000 is still seconds", R"({"retry_after": 1000})", "", 1'000'000},
        {"milliseconds above 1,000", R"({"retry_after": 1500.2})", "9", 1501},
        {"the body before the header", R"({"retry_after": 3})", "9", 3000},
        {"the header's seconds without the body's", R"({"message": "You are being rate limited."})", " 9 ", 9000},
        {"a body's value that is no number", R"({"retry_after": null})", "9", 9000},
        {"at most the longest retry wait", R"({"retry_after": 99999999999999999999999.5})", "", minutes(60)},
        {"neither", "", "Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(retry_after_ms(c.body, c.header), c.ms) << c.what;
}

}  // namespace
