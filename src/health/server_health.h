// Whether a slot's server serves, judged from what asking it gives: a process can
// run and serve nobody. A pure function of the times and outcomes it is given; the
// hang checks' clock passes each tick, a worker's ask comes back as an event.
//
// The server is asked at once when found, then every 30 s, one ask at a time. Its
// first answer since its start makes it ready, said once. Until then silence is
// never judged: a large world loads for many minutes, under Wine for over half an
// hour; a server still silent an hour after its start is said once, no more.
// Once ready, a server is hung when every ask fails for MINUTES, measured in time
// from the first failed ask after its last answer to a failed ask at least MINUTES
// later (not a count of asks, which a slow ask would stretch). An ask that brings
// nothing back within 30 s has failed: a stuck ask must not hide a hung server.
// A hung server is ready again only by answering: until then it is not judged
// again. While judging is held (a planned or update restart of the slot under way,
// its install updating, the slot holding back) nothing is asked, said or judged,
// and an outcome that arrives is dropped; after the hold, the next tick asks
// and the silence is measured afresh from the first failed ask after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::uint64_t ask_every_ms = 30'000;

// /hangcheck MINUTES.
inline constexpr int hang_minutes_least = 2, hang_minutes_most = 60;

struct health_limits {
    int hang_minutes = 5;           // failed asks for this long: hung
    int silent_start_minutes = 60;  // no answer this long after the start: said once
};

// A2S_INFO's count, as the server gives it (bots included).
struct player_count {
    int players = 0, max_players = 0;
    bool operator==(const player_count&) const = default;
};

enum class health_phase {
    no_server,
    not_answered,  // since its start, or since it was judged hung
    ready,
};

struct health_state {
    health_phase phase = health_phase::no_server;
    std::uint64_t started_ms = 0;
    bool silent_start_said = false;                     // also set when judged hung: that server is not said silent
    std::uint32_t asks = 0;                             // asks sent, the last one's number; kept across servers
    bool asking = false;                                // the last ask has not come back yet
    std::optional<std::uint64_t> last_ask_ms = {};      // nothing: the next tick asks
    std::optional<std::uint64_t> silent_since_ms = {};  // the first failed ask after the last answer
};

enum class health_happening {
    tick,
    server_found,  // the slot's server, new to it: one it started, or one it found running
    server_gone,
    answered,
    failed,
};

struct health_event {
    health_happening what = health_happening::tick;
    std::uint64_t started_ms = 0;  // server_found: its start, or when the slot found it running
    std::uint32_t ask = 0;         // answered, failed: the number its ask was sent with
    std::optional<player_count> players = {};  // answered: A2S_INFO's count; nothing when only RCON answered
};

enum class health_action { none, ask, say_ready, say_silent_start, hung };

struct health_decision {
    health_action action = health_action::none;
    std::uint32_t ask = 0;                     // ask: its number, to come back with its outcome
    std::optional<player_count> players = {};  // say_ready
};

// What to do at now_ms (a steady clock's milliseconds); the state moves on. An
// outcome of any ask but the one out is dropped.
health_decision next_health(health_state& state, const health_limits& limits, std::uint64_t now_ms,
                            const health_event& event, bool held);

// How long the clock may sleep before the state needs its next tick: until its
// next ask is due, a second while an ask is out (its outcome is looked for), and
// at most ask_every_ms, so that a server found meanwhile is asked within that.
// The slots' clocks are one: servers found at one tick are asked together after.
std::uint64_t health_wait_ms(const health_state& state, std::uint64_t now_ms);
inline constexpr std::uint64_t answer_looked_for_every_ms = 1000;

// "进程一服务端已就绪: 玩家 12/40 ", or "进程一服务端已就绪 " when only RCON answered.
std::string ready_line(std::string_view process_word, std::optional<player_count> players);

// "进程一服务端启动60分钟后仍未应答,不检测无响应 "
std::string silent_start_line(std::string_view process_word, int minutes);

// "进程一服务端已5分钟无应答,重新启动 "
std::string hung_line(std::string_view process_word, int minutes);
