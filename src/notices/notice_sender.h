// The messages on their way to the webhook, one at a time and in order, and what
// the answers make of them. Discord down, or the network gone, must neither lose
// the messages of a short outage nor flood Discord or the log: a failed post is
// tried again later and later, said once, and its recovery once; a rate limit is
// waited out as Discord asks. An answer that no retry mends (a webhook deleted, a
// URL mistyped) stops the sending, said once. A function of the times and answers
// it is given; the thread and the post are the edge's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Beyond this many, the oldest waiting behind the one being tried is dropped, and counted.
inline constexpr std::size_t messages_kept_most = 200;

// The waits after the 1st, 2nd, ... failure in a row; the last repeats.
inline constexpr std::uint64_t retry_waits_ms[] = {30'000, 60'000, 120'000, 300'000, 600'000, 1'800'000, 3'600'000};

// A rate limit that names no wait.
inline constexpr std::uint64_t rate_limit_wait_ms = 1000;
inline constexpr std::uint64_t retry_after_least_ms = 100;

struct sender_state {
    std::deque<std::string> waiting;  // code page 936; the front is the one tried
    std::uint64_t dropped = 0;        // since the last message sent
    bool stopped = false;
    int failures = 0;  // in a row
    std::uint64_t next_try_ms = 0;
    bool failure_said = false;
};

// Kept unless the sending stopped.
void add_message(sender_state& state, std::string content);

struct send_step {
    enum { wait, send, idle } what;
    std::uint64_t until_ms;  // wait
    std::string content;     // send: code page 936, with the dropped messages' note in front
};

send_step next_send(const sender_state& state, std::uint64_t now_ms);

struct post_result {
    enum { answered, no_answer } kind;
    int status;                      // answered: the HTTP status
    std::string retry_after_body;    // answered 429: the body
    std::string retry_after_header;  // answered 429: Retry-After
    std::string failure;             // no_answer: why, code page 936
};

// The outcome of posting the front message at now_ms; gives the log's lines to
// say (code page 936, each ending in a blank), and the state moves on.
std::vector<std::string> take_result(sender_state& state, const post_result& result, std::uint64_t now_ms);

// A 429's wait: the body's "retry_after" (seconds, or milliseconds above 1,000),
// else the Retry-After header (seconds); rounded up to a millisecond, at most the
// longest retry wait; nothing when neither holds a number.
std::optional<std::uint64_t> retry_after_ms(std::string_view json_body, std::string_view header);
