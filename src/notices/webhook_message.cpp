#include "notices/webhook_message.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <limits>

#include "base/ascii_case.h"
#include "base/text_encodings.h"

namespace {

// The bytes of the code page 936 character at the index (see leads_double_byte).
std::size_t character_bytes(std::string_view text, std::size_t at) {
    return leads_double_byte(text[at]) && text[at] != '\xFF' && at + 1 < text.size() ? 2 : 1;
}

// Where the scheme's "://" ends (0 without one) and the host begins and ends; a
// user name and password before an @ are no part of the host.
struct url_parts {
    std::size_t scheme_end, host_begin, host_end;
};

url_parts parts_of(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t scheme_end = scheme < url.find_first_of("/\\?#") ? scheme + 3 : 0;
    const std::size_t host_end = std::min(url.find_first_of("/\\?#", scheme_end), url.size());
    const std::size_t user = url.substr(scheme_end, host_end - scheme_end).rfind('@');
    return {scheme_end, user == std::string_view::npos ? scheme_end : scheme_end + user + 1, host_end};
}

// The end of a webhook's ID after the host, as in /api/webhooks/ID/TOKEN or
// /api/v10/webhooks/ID/TOKEN; nothing for a path of another shape.
std::optional<std::size_t> webhook_id_end(std::string_view url, std::size_t path) {
    std::string_view rest = url.substr(path);
    if (!starts_with_folded(rest, "/api/")) return std::nullopt;
    rest.remove_prefix(5);
    if (starts_with_folded(rest, "v") && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9') {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(slash + 1);
    }
    if (!starts_with_folded(rest, "webhooks/")) return std::nullopt;
    rest.remove_prefix(9);
    // The id is digits: whatever follows them (a token after %2F, ; or a blank) is cut.
    const std::size_t id = std::min(rest.find_first_not_of("0123456789"), rest.size());
    if (id == 0) return std::nullopt;
    return url.size() - rest.size() + id;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

bool contains_at_character(std::string_view text, std::string_view fragment) {
    for (std::size_t at = 0; at + fragment.size() <= text.size(); at += character_bytes(text, at))
        if (text.substr(at, fragment.size()) == fragment) return true;
    return false;
}

// Code points of the text as sent: its UTF-16 units but the second of each pair.
std::size_t characters_sent(std::string_view text) {
    const std::u16string units = to_utf16(text, code_page::window);
    return static_cast<std::size_t>(std::ranges::count_if(units, [](char16_t u) { return u < 0xDC00 || u > 0xDFFF; }));
}

// The most a message's lines may take: the note of dropped messages may go in front.
std::size_t message_characters_most() {
    return content_characters_most - characters_sent(dropped_note(std::numeric_limits<std::uint64_t>::max()));
}

// The bytes of the longest head of the line, whole characters, that fits after the
// message begun; at least one character, so that every message takes something.
std::size_t head_that_fits(std::string_view begun, std::string_view line, std::size_t most) {
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < line.size();) ends.push_back(at += character_bytes(line, at));
    if (ends.empty()) return 0;
    const auto over = std::ranges::partition_point(ends, [&](std::size_t end) {
        return characters_sent(std::string(begun).append(line.substr(0, end))) <= most;
    });
    return over == ends.begin() ? ends.front() : *std::prev(over);
}

}  // namespace

bool usable_webhook_url(std::string_view url) {
    if (!starts_with_folded(url, "https://") && !starts_with_folded(url, "http://")) return false;
    if (std::ranges::any_of(url, [](char c) { return static_cast<unsigned char>(c) <= ' '; })) return false;
    const url_parts parts = parts_of(url);
    const std::string_view host = url.substr(parts.host_begin, parts.host_end - parts.host_begin);
    const std::size_t colon = host.rfind(':');
    if (colon == std::string_view::npos) return !host.empty();
    const std::string_view port = host.substr(colon + 1);
    return colon > 0 && !port.empty() && port.size() <= 5 &&
           port.find_first_not_of("0123456789") == std::string_view::npos && std::stoi(std::string(port)) >= 1 &&
           std::stoi(std::string(port)) <= 65535;
}

namespace {

// A slash as an operator may have written it into a URL: "/", "\\", or escaped.
std::size_t slash_length(std::string_view text) {
    if (text.starts_with('/') || text.starts_with('\\')) return 1;
    return starts_with_folded(text, "%2f") || starts_with_folded(text, "%5c") ? 3 : 0;
}

// A token's characters. Discord's are 68 of them, random: the kind of character
// (upper or lower case, digit, other) changes at about two in three, where a long
// file name changes it once a word.
bool token_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}
constexpr std::size_t token_run = 50;

bool looks_like_token(std::string_view run) {
    const auto kind = [](char c) { return c >= 'a' && c <= 'z' ? 0 : c >= 'A' && c <= 'Z' ? 1 : c >= '0' && c <= '9' ? 2 : 3; };
    std::size_t changes = 0;
    for (std::size_t at = 1; at < run.size(); ++at) changes += kind(run[at]) != kind(run[at - 1]) ? 1 : 0;
    return run.size() >= token_run && changes * 5 >= run.size() * 2;  // two in five: far below a token's, above a name's
}

// Such runs, as a token pasted alone, made "…".
std::string without_long_runs(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && token_character(text[end])) ++end;
        if (end == at) {  // a whole character, whose second byte may be a letter
            const std::size_t size = character_bytes(text, at);
            shown += text.substr(at, size);
            at += size;
            continue;
        }
        const std::string_view run = text.substr(at, end - at);
        shown += looks_like_token(run) ? std::string_view("…") : run;
        at = end;
    }
    return shown;
}

}  // namespace

std::string text_without_webhook_tokens(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!starts_with_folded(text.substr(at), "webhooks")) continue;
        std::size_t id_begin = at + 8;
        if (!slash_length(text.substr(id_begin))) continue;
        while (const std::size_t slash = slash_length(text.substr(id_begin))) id_begin += slash;
        std::size_t id_end = id_begin;
        while (id_end < text.size() && text[id_end] >= '0' && text[id_end] <= '9') ++id_end;
        return without_long_runs(text.substr(0, at + 8)) + "/" + std::string(text.substr(id_begin, id_end - id_begin)) + "/…";
    }
    return without_long_runs(text);
}

std::string shown_webhook_url(std::string_view url) {
    const url_parts parts = parts_of(url);
    const std::size_t kept = webhook_id_end(url, parts.host_end).value_or(parts.host_end);
    return std::string(url.substr(0, parts.scheme_end)).append(url.substr(parts.host_begin, kept - parts.host_begin)) +
           "/…";
}

std::optional<std::vector<notice_event>> notice_events_of(std::string_view list) {
    std::vector<notice_event> events;
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t comma = std::min(list.find(',', begin), list.size());
        const std::string_view word = trimmed(list.substr(begin, comma - begin));
        const auto known = std::ranges::find_if(notice_event_words, [&](const notice_event_word& w) {
            return word.size() == w.word.size() && starts_with_folded(word, w.word);
        });
        if (known == std::end(notice_event_words) || std::ranges::find(events, known->event) != events.end())
            return std::nullopt;
        events.push_back(known->event);
        begin = comma + 1;
    }
    return events;
}

std::optional<notice_event> event_of_line(std::string_view line) {
    for (const notice_line_fragment& row : notice_line_fragments)
        if (contains_at_character(line, row.fragment)) return row.event;
    return std::nullopt;
}

std::string bold_server_name(std::string_view window_name) {
    if (window_name.empty()) return {};
    std::string bold = "**";
    std::size_t characters = 0;
    for (std::size_t at = 0; at < window_name.size() && characters < server_name_characters_most; ++characters) {
        const std::size_t size = character_bytes(window_name, at);
        // Any ASCII punctuation escaped: no markup (||spoiler||, [link](…), <@id>) of a name takes effect.
        if (size == 1 && std::ispunct(static_cast<unsigned char>(window_name[at]))) bold += '\\';
        bold.append(window_name.substr(at, size));
        at += size;
    }
    return bold + "** ";
}

std::string webhook_json(std::string_view content) {
    std::string json = R"({"username":"ConanDeploy","content":")";
    for (const char c : utf8_from_window_text(content)) {
        switch (c) {
            case '"': json += "\\\""; break;
            case '\\': json += "\\\\"; break;
            case '\n': json += "\\n"; break;
            case '\r': json += "\\r"; break;
            case '\t': json += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
                    json += escaped;
                } else {
                    json += c;
                }
        }
    }
    // No @everyone or role in a log line or a server's name pings the channel.
    return json + "\",\"allowed_mentions\":{\"parse\":[]}}";
}

std::string dropped_note(std::uint64_t dropped) { return "(另有" + std::to_string(dropped) + "条通知未能发送)\n"; }

std::uint64_t next_due_ms(const std::deque<notice_line>& waiting) {
    const std::uint64_t gathered = waiting.front().at_ms + notice_gathered_ms;
    return std::max(gathered, std::min(waiting.back().at_ms + notice_quiet_ms, gathered + notice_quiet_most_ms));
}

std::vector<std::string> messages_due(std::deque<notice_line>& waiting, std::string_view prefix,
                                      std::uint64_t now_ms, bool flush) {
    const std::size_t most = message_characters_most();
    std::vector<std::string> messages;
    while (!waiting.empty() && (flush || now_ms >= next_due_ms(waiting))) {
        std::string message(prefix);
        for (bool first = true; !waiting.empty(); first = false) {
            std::string& line = waiting.front().text;
            std::string joined = message + (first ? "" : "\n") + line;
            if (characters_sent(joined) <= most) {
                message = std::move(joined);
                waiting.pop_front();
                continue;
            }
            if (first) {
                const std::size_t head = head_that_fits(message, line, most);
                message += line.substr(0, head);
                line.erase(0, head);
                if (line.empty()) waiting.pop_front();
            }
            break;
        }
        messages.push_back(std::move(message));
    }
    return messages;
}
