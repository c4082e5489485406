/*
 * Drives next_crash_step, which tells a slot whether a server that ended starts again at once or
 * is held back. It also checks the hold and exit-code log lines and the table of named codes. Each
 * case begins with a fresh crash_loop_record that every call for the slot receives, with times on
 * the slot's clock in milliseconds. One test plays a run of server lifetimes under a /crashloop
 * count; the other gives events one by one, covering servers started by hand and ends seen late.
 */
#include "watchdog/crash_loop.h"
#include "watchdog/exit_codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Widening before the multiply keeps a day, 86400 s, from overflowing int.
constexpr std::uint64_t ms(int seconds) { return std::uint64_t(seconds) * 1000; }

// One decision, at a time in seconds; counts default to 0, so a restart needs only its time and
// step.
struct decided {
    int at;
    crash_step step;
    int quick_starts = 0, hold_minutes = 0;
    bool operator==(const decided&) const = default;
};

void PrintTo(const decided& d, std::ostream* out) {
    *out << "{" << d.at << "s, " << int(d.step) << ", " << d.quick_starts << ", " << d.hold_minutes << "}";
}

// A slot whose servers each live so many seconds: a start, the end, the slot's
// decision, and through a hold its clock's ticks until it starts again.
struct loop_case {
    const char* what;
    std::optional<int> count;
    std::vector<int> lifetimes;
    std::vector<decided> decisions;
};

// Starts the first server at 0 s, ends each one after its lifetime and records the decision. After
// a hold it moves the clock a second at a time with no event until the decision changes, the
// day-long cap ending a hold that never lifts. The next server starts when its decision came. With
// count 3 and lifetimes of 10 s, the ends at 10 and 20 restart, the end at 30 holds 5 minutes, and
// the ticks reach a restart at 330.
std::vector<decided> run(const loop_case& c) {
    crash_loop_record record;
    std::vector<decided> decisions;
    int started = 0;
    // The start is reported first, since the end of a server the slot did not start is not judged
    // a quick start.
    next_crash_step(record, c.count, ms(started), {crash_happening::started, ms(started)});
    for (const int lifetime : c.lifetimes) {
        int now = started + lifetime;
        crash_decision d = next_crash_step(record, c.count, ms(now), {crash_happening::gone, ms(now)});
        decisions.push_back({now, d.step, d.quick_starts, d.hold_minutes});
        if (d.step == crash_step::hold) {
            // The hold runs from the end: 30 s plus 5 minutes is 330 s.
            EXPECT_EQ(d.hold_until_ms, ms(now + d.hold_minutes * 60)) << c.what;
            do {
                d = next_crash_step(record, c.count, ms(++now), {});
            } while (d.step == crash_step::nothing && now < 86400);
            decisions.push_back({now, d.step});
        }
        started = now;
        next_crash_step(record, c.count, ms(started), {crash_happening::started, ms(started)});
    }
    return decisions;
}

constexpr auto restart = crash_step::restart, hold = crash_step::hold;

// A server ending under 300 s after its start is a quick start: 299 is, 300 is not. The count-th
// quick start in a row holds 5 minutes, and each further one doubles the hold, up to 60. Starts
// after a hold keep the row going. A longer life starts the row again; a life of 1800 s also sets
// the next hold back to 5, while after 1799 s it doubles on to 20. Without the switch nothing is
// held.
const loop_case loop_cases[] = {
    {"without the switch every crash restarts at once", std::nullopt, {10, 10, 10, 10},
     {{10, restart, 0}, {20, restart}, {30, restart}, {40, restart}}},
    {"the third quick start holds 5 minutes, each further one twice the last, up to an hour",
     3,
     {10, 10, 10, 10, 10, 10, 10, 10},
     {{10, restart},
      {20, restart},
      {30, hold, 3, 5},
      {330, restart},
      {340, hold, 4, 10},
      {940, restart},
      {950, hold, 5, 20},
      {2150, restart},
      {2160, hold, 6, 40},
      {4560, restart},
      {4570, hold, 7, 60},
      {8170, restart},
      {8180, hold, 8, 60},
      {11780, restart}}},
    {"a server up 5 minutes was no quick start: the row starts again", 3, {10, 10, 300, 10, 10, 10},
     {{10, restart}, {20, restart}, {320, restart}, {330, restart}, {340, restart}, {350, hold, 3, 5}, {650, restart}}},
    {"a server up 4:59 was", 3, {10, 10, 299}, {{10, restart}, {20, restart}, {319, hold, 3, 5}, {619, restart}}},
    {"a server up 30 minutes ends the loop: the next hold is 5 minutes again", 2, {10, 10, 10, 1800, 10, 10},
     {{10, restart},
      {20, hold, 2, 5},
      {320, restart},
      {330, hold, 3, 10},
      {930, restart},
      {2730, restart},
      {2740, restart},
      {2750, hold, 2, 5},
      {3050, restart}}},
    {"a server up less than 30 minutes ends the row, not the waits", 2, {10, 10, 10, 1799, 10, 10},
     {{10, restart},
      {20, hold, 2, 5},
      {320, restart},
      {330, hold, 3, 10},
      {930, restart},
      {2729, restart},
      {2739, restart},
      {2749, hold, 2, 20},
      {3949, restart}}},
};

TEST(CrashLoop, QuickStartsInARowHoldBackLongerEachTime) {
    for (const loop_case& c : loop_cases) EXPECT_EQ(run(c), c.decisions) << c.what;
}

// Events given one by one: at is the slot's clock, ended when the event
// happened (the same unless given).
struct step {
    int at;
    crash_happening what;
    crash_step expected;
    // Expected hold end in seconds, 0 where nothing is held.
    int quick_starts = 0, hold_minutes = 0, hold_until = 0;
    // When given, the time the server ended, used as the event's own time in place of at.
    int ended = -1;
};

struct steps_case {
    const char* what;
    std::vector<step> steps;
};

constexpr auto started = crash_happening::started, gone = crash_happening::gone, appeared = crash_happening::appeared,
               tick = crash_happening::tick;
constexpr auto nothing = crash_step::nothing;

// With count 2, a server that appeared during a wait ends the wait and its start counts. The tick
// at 320 then brings nothing, and its end at 150, 50 s in, holds 10 minutes until 750. Outside a
// wait an appeared server is no start: the end at 410 is 410 s after the slot's start at 0. A late
// end is judged by when it ended, 10 s after the start at 600, but held from when it was seen:
// 1200 plus 300 s is 1500.
const steps_case steps_cases[] = {
    {"a server started by hand during a wait ends it; its quick end holds twice as long",
     {{0, started, nothing},
      {10, gone, restart},
      {10, started, nothing},
      {20, gone, hold, 2, 5, 320},
      {100, appeared, nothing},
      {320, tick, nothing},
      {150, gone, hold, 3, 10, 750}}},
    {"a server found outside a wait is no start: the slot's own start counts",
     {{0, started, nothing}, {400, appeared, nothing}, {410, gone, restart}, {410, started, nothing},
      {420, gone, restart}}},
    {"an end seen late is judged by when the server ended; the wait runs from now",
     {{0, started, nothing},
      {600, gone, restart, 0, 0, 0, 10},
      {600, started, nothing},
      {1200, gone, hold, 2, 5, 1500, 610}}},
    {"the end of a server the slot did not start is no quick start",
     {{10, gone, restart}, {10, started, nothing}, {20, gone, restart}, {20, started, nothing},
      {30, gone, hold, 2, 5, 330}}},
    {"a start of the slot's own during a wait ends it",
     {{0, started, nothing},
      {10, gone, restart},
      {10, started, nothing},
      {20, gone, hold, 2, 5, 320},
      {60, started, nothing},
      {320, tick, nothing}}},
};

TEST(CrashLoop, WaitsEndedByHandAndEndsSeenLate) {
    for (const steps_case& c : steps_cases) {
        crash_loop_record record;
        for (const step& s : c.steps) {
            const int at = s.ended < 0 ? s.at : s.ended;
            // Count 2 throughout, so the second quick start in a row holds.
            const crash_decision d = next_crash_step(record, 2, ms(s.at), {s.what, ms(at)});
            EXPECT_EQ(d.step, s.expected) << c.what << ", at " << s.at << " s";
            EXPECT_EQ(d.quick_starts, s.quick_starts) << c.what << ", at " << s.at << " s";
            EXPECT_EQ(d.hold_minutes, s.hold_minutes) << c.what << ", at " << s.at << " s";
            EXPECT_EQ(d.hold_until_ms, ms(s.hold_until)) << c.what << ", at " << s.at << " s";
        }
    }
}

struct line_case {
    const char* what;
    std::string line, expected;
};

// exit_code_line prints the code as 0x and eight upper-case hex digits, then the named text in
// parentheses when the code has one. Both kinds of line end with a blank.
const line_case line_cases[] = {
    {"the first hold", hold_line("进程一", 3, 5), "进程一服务端连续3次在启动后5分钟内退出,5分钟后再次启动 "},
    {"a later hold", hold_line("进程一", 4, 10), "进程一服务端连续4次在启动后5分钟内退出,10分钟后再次启动 "},
    {"another slot, the longest wait", hold_line("进程二", 12, 60),
     "进程二服务端连续12次在启动后5分钟内退出,60分钟后再次启动 "},
    {"a named exit code, with its text", exit_code_line("进程一", 0xC0000135),
     "进程一服务端退出代码: 0xC0000135 (找不到所需的DLL,新版服务端需要VC++ 2022运行库) "},
    {"access violation", exit_code_line("进程三", 0xC0000005), "进程三服务端退出代码: 0xC0000005 (内存访问冲突) "},
    {"out of memory", exit_code_line("进程一", 0xC0000017), "进程一服务端退出代码: 0xC0000017 (内存不足) "},
    {"ended by Ctrl+C", exit_code_line("进程一", 0xC000013A), "进程一服务端退出代码: 0xC000013A (被Ctrl+C结束) "},
    {"an unhandled C++ exception", exit_code_line("进程一", 0xE06D7363),
     "进程一服务端退出代码: 0xE06D7363 (未处理的C++异常) "},
    {"an unknown code alone, upper-case", exit_code_line("进程一", 0xC0DE0042), "进程一服务端退出代码: 0xC0DE0042 "},
    {"a small code in eight digits", exit_code_line("进程四", 1), "进程四服务端退出代码: 0x00000001 "},
    {"zero", exit_code_line("进程一", 0), "进程一服务端退出代码: 0x00000000 "},
    {"the largest", exit_code_line("进程一", 0xFFFFFFFF), "进程一服务端退出代码: 0xFFFFFFFF "},
};

TEST(CrashLoop, HoldAndExitCodeLines) {
    for (const line_case& c : line_cases) EXPECT_EQ(c.line, c.expected) << c.what;
}

TEST(CrashLoop, EachExitCodeNamedOnce) {
    for (const exit_code_name& name : exit_code_names) {
        // Each entry's code must look up to that entry's own text.
        EXPECT_EQ(exit_code_text(name.code), name.text) << std::hex << name.code << ": a code named twice";
        EXPECT_FALSE(name.text.empty());
    }
}

}  // namespace
