// Holding back a server that dies soon after every start (a mod that no longer
// fits, a missing runtime, too little memory): restarting it at once, forever,
// floods the log and takes the machine from the other servers. A pure function of
// the times it is given; the slot passes its starts, its server's ends and
// appearances, and its clock's ticks.
//
// A start is quick when the server it started is gone within 5 minutes. After
// COUNT quick starts in a row the slot holds back: 5 minutes, then after each
// further quick start twice the last wait, up to an hour. A start that is not
// quick breaks the row; one whose server stays up 30 minutes also forgets the
// waits. A server that appears during a wait (started by hand) ends the wait and
// counts as a start. Stopping or starting the slot gives it a fresh record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// /crashloop COUNT.
inline constexpr int crash_loop_count_least = 2, crash_loop_count_most = 20;

inline constexpr int quick_start_minutes = 5;
inline constexpr int loop_ended_minutes = 30;  // up this long: the waits are forgotten
inline constexpr int first_hold_minutes = 5, longest_hold_minutes = 60;

struct crash_loop_record {
    std::optional<std::uint64_t> up_since_ms;  // the start of the slot's server, when the slot knows it
    int quick_starts = 0;                      // in a row
    int last_hold_minutes = 0;                 // 0: no wait since the loop began
    std::optional<std::uint64_t> hold_until_ms;
};

enum class crash_happening {
    started,   // the slot ran its batch file
    gone,      // the slot's server has ended: a crash
    appeared,  // a server the slot did not start was found
    tick,
};

struct crash_event {
    crash_happening what = crash_happening::tick;
    // started: when the batch file ran; gone: when the server ended, where the slot
    // knows it, else when it was seen gone; appeared: when it was found.
    std::uint64_t at_ms = 0;
};

enum class crash_step {
    nothing,
    restart,  // the crash line and the batch file
    hold,     // the hold line in place of the crash line, and no start until then
};

struct crash_decision {
    crash_step step = crash_step::nothing;
    int quick_starts = 0, hold_minutes = 0;  // hold
    std::uint64_t hold_until_ms = 0;         // hold
};

// What to do at now_ms (a steady clock's milliseconds); the record moves on.
// loop_count: COUNT; without it every crash restarts at once.
crash_decision next_crash_step(crash_loop_record& record, std::optional<int> loop_count, std::uint64_t now_ms,
                               const crash_event& event);

// "进程一服务端连续3次在启动后5分钟内退出,5分钟后再次启动 "
std::string hold_line(std::string_view process_word, int quick_starts, int hold_minutes);
