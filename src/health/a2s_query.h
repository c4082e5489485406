// Whether a server serves, asked as the server list asks it: Steam's A2S_INFO over
// UDP at the server's query port. Here are the request and what one datagram of
// the answer says; the socket and the wait are the worker's.
//
// What is relied on (Valve's server query protocol; all numbers little-endian):
// - A datagram starts with FF FF FF FF (a whole reply) or FE FF FF FF (one part of
//   a reply split over several), then a type byte.
// - Request 54 ('T'), "Source Engine Query" and its NUL, then the challenge when
//   the server gave one.
// - Challenge 41 ('A') and 4 bytes: servers since late 2020 answer so first, and
//   answer the request again with those 4 bytes appended.
// - Info 49 ('I'): protocol byte; name, map, folder, game, each NUL-terminated
//   UTF-8; the app id in 16 bits (only its low 16 bits for ids above 65535);
//   players (the bots among them), max players, bots, one byte each; then server
//   type, environment, visibility, VAC, version and extra data, not read.
// - 6D ('m') is the reply of old GoldSrc servers, some of which send a 49 after it:
//   like any datagram that is none of the above, it is ignored and the wait goes on.
// A split reply is not put together: the info fits one datagram, and a split one
// still shows that the server answered, so it counts as served without the count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// challenge: the 4 bytes of the server's challenge, or nothing for the first ask.
std::string a2s_info_request(std::string_view challenge = {});

struct a2s_info {
    std::string name;  // the bytes the server sent: UTF-8
    int players = 0;   // as the server gives it, bots included
    int max_players = 0;
    int bots = 0;
};

enum class a2s_kind {
    info,
    challenge,
    split,     // one part of a split reply, not read further
    unusable,  // too short, another header or type, or cut off before the bots
};

struct a2s_answer {
    a2s_kind kind = a2s_kind::unusable;
    a2s_info info;          // for info
    std::string challenge;  // for challenge: the 4 bytes to send back
};

a2s_answer read_a2s_answer(std::string_view datagram);

// A server that challenges the third request as well gets no fourth.
inline constexpr int a2s_requests_at_most = 3;

enum class a2s_next {
    send,       // send the request given, and wait for its answer afresh
    wait_more,  // not an answer: keep reading until this request's wait ends
    served,
    no_answer,
};

struct a2s_step {
    a2s_next next = a2s_next::wait_more;
    std::string request;           // for send
    std::optional<a2s_info> info;  // for served; nothing when the reply came split
};

// The worker sends a2s_info_request() and does what this says of each datagram
// that comes back; a wait that ends with none that counts is no answer.
// requests_sent counts the first request too.
a2s_step next_a2s_step(const a2s_answer& answer, int requests_sent);
