/*
 * Tests the daily restart schedule: reading HH:MM times, calendar conversion of local moments, and
 * due_events. Given the table of times, the state left by the previous look and the current look
 * at the clock, due_events returns the warnings and restarts that came due in between. A
 * schedule_clock pairs local time with UTC, so cases can shift the local offset while real time
 * barely moves, as on a clock change or a manual setting. The state is carried from each call into
 * the next, and the multi-look test checks that no planned restart is given twice across them.
 */
#include "restarts/restart_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Seconds of a local calendar moment, so differences between at() values are plain second counts.
std::int64_t at(int year, int month, int day, int hour, int minute, int second = 0) {
    return local_seconds({year, month, day, hour, minute, second});
}

struct time_case {
    const wchar_t* text;
    std::optional<daily_time> time;
};

// Minutes after midnight: 04:00 is 4 × 60 = 240 and 23:59 is 1439. Hours take one or two ASCII
// digits from 0 to 23, minutes exactly two from 0 to 59, with no sign, spaces, other separators or
// full-width digits.
const time_case time_cases[] = {
    {L"04:00", 240}, {L"4:00", 240},  {L"23:59", 1439}, {L"00:00", 0},    {L"24:00", {}}, {L"12:60", {}},
    {L"4:0", {}},    {L"004:00", {}}, {L"04-00", {}},   {L"", {}},        {L":00", {}},   {L"4:00 ", {}},
    {L"０4:00", {}}, {L"-1:00", {}},
};

TEST(RestartSchedule, TimesAreTwentyFourHourHoursAndMinutes) {
    for (const time_case& c : time_cases) EXPECT_EQ(parse_daily_time(c.text), c.time) << testing::PrintToString(std::wstring(c.text));
    const daily_time times[] = {240, 960, 5};
    // The given order is kept and each part padded to two digits, so 5 becomes 00:05, last.
    EXPECT_EQ(daily_times_text(times), "04:00,16:00,00:05");
}

TEST(RestartSchedule, LocalSecondsCountCalendarDays) {
    // The round trips include a leap day and a moment before 1970, whose count is negative.
    for (const date_time moment : {date_time{1970, 1, 1, 0, 0, 0}, date_time{2024, 2, 29, 23, 59, 59},
                                   date_time{2026, 12, 31, 4, 0, 0}, date_time{1969, 12, 31, 12, 0, 1}}) {
        const date_time back = local_date_time(local_seconds(moment));
        EXPECT_EQ(time_stamp_text(back), time_stamp_text(moment));
    }
    EXPECT_EQ(at(2026, 3, 1, 0, 0) - at(2026, 2, 28, 0, 0), 86400);
    EXPECT_EQ(at(2024, 3, 1, 0, 0) - at(2024, 2, 28, 0, 0), 2 * 86400) << "a leap day";
}

struct due_case {
    const char* what;
    std::vector<daily_time> times;
    // looked_at is the previous look and now the current one; due lists what that single step
    // gives.
    schedule_clock looked_at, now;
    std::vector<std::pair<int, std::int64_t>> due;  // minutes before, the restart's moment
};

const std::int64_t day = at(2026, 12, 12, 0, 0);
const std::int64_t next_day = at(2026, 12, 13, 0, 0);
constexpr int h = 3600, m = 60;
// UTC an hour behind the local time, as in Central Europe in winter.
constexpr schedule_clock clock_at(std::int64_t local) { return {local, local - 3600 + 1'000'000'000}; }
// The same real moment after the local clock moved by `shift` (a change of its offset).
constexpr schedule_clock offset_moved(schedule_clock clock, std::int64_t shift) { return {clock.local + shift, clock.utc}; }

// Warnings come 15, 5 and 1 minutes before a restart, and the restart itself at 0. A moment is
// given when a tick passes it, even 40 s late. One passed by minutes, after a sleep or a clock set
// forward, is skipped, and going back over a given restart gives nothing. When the local clock
// jumps from 02:00 to 03:00, a 02:30 restart runs at the jump, reported with its planned moment,
// and 03:00 runs as usual.
const due_case due_cases[] = {
    {"nothing yet", {4 * 60}, clock_at(day + 3 * h), clock_at(day + 3 * h + 1), {}},
    {"the 15-minute warning, at its second", {4 * 60}, clock_at(day + 3 * h + 44 * m + 59),
     clock_at(day + 3 * h + 45 * m), {{15, day + 4 * h}}},
    {"a tick late within the minute still gives it", {4 * 60}, clock_at(day + 3 * h + 44 * m + 59),
     clock_at(day + 3 * h + 45 * m + 40), {{15, day + 4 * h}}},
    {"the 5-minute warning", {4 * 60}, clock_at(day + 3 * h + 54 * m + 59), clock_at(day + 3 * h + 55 * m),
     {{5, day + 4 * h}}},
    {"the restart", {4 * 60}, clock_at(day + 3 * h + 59 * m + 59), clock_at(day + 4 * h), {{0, day + 4 * h}}},
    {"given once: the next tick gives nothing", {4 * 60}, clock_at(day + 4 * h), clock_at(day + 4 * h + 1), {}},
    {"across midnight: a warning on the day before", {5}, clock_at(day + 23 * h + 49 * m + 59),
     clock_at(day + 23 * h + 50 * m), {{15, next_day + 5 * m}}},
    {"across midnight: the restart just after it", {0}, clock_at(day + 23 * h + 59 * m + 59), clock_at(next_day),
     {{0, next_day}}},
    {"started between a warning and its time: only what comes after", {4 * 60}, clock_at(day + 3 * h + 57 * m),
     clock_at(day + 3 * h + 59 * m), {{1, day + 4 * h}}},
    {"asleep past the restart: skipped, not caught up", {4 * 60}, clock_at(day + 3 * h + 50 * m),
     clock_at(day + 4 * h + 2 * m), {}},
    {"asleep for days, woken at a warning: the warning", {4 * 60}, clock_at(day - 3 * 86400),
     clock_at(day + 3 * h + 45 * m), {{15, day + 4 * h}}},
    {"the clock set forward past a time: skipped", {4 * 60}, clock_at(day + 3 * h), clock_at(day + 5 * h), {}},
    {"the clock set back over a restart given: not again", {4 * 60}, clock_at(day + 4 * h + 30), clock_at(day + 4 * h), {}},
    {"several times a day, each its own", {4 * 60, 16 * 60}, clock_at(day + 15 * h + 58 * m + 59),
     clock_at(day + 15 * h + 59 * m), {{1, day + 16 * h}}},
    {"a late tick gives what it passed, in order", {4 * 60}, clock_at(day + 3 * h + 58 * m + 50),
     clock_at(day + 3 * h + 59 * m + 10), {{1, day + 4 * h}}},
    {"a restart in the hour the clock skips runs at the change", {2 * 60 + 30}, clock_at(day + 2 * h - 1),
     offset_moved(clock_at(day + 2 * h), h), {{0, day + 2 * h + 30 * m}}},
    {"a restart at the first minute after the skipped hour, as ever", {3 * 60}, clock_at(day + 2 * h - 1),
     offset_moved(clock_at(day + 2 * h), h), {{0, day + 3 * h}}},
};

TEST(RestartSchedule, DueEventsFromATableOfTimes) {
    for (const due_case& c : due_cases) {
        SCOPED_TRACE(c.what);
        // The state starts at the previous look with an empty second member, so each case is one
        // step of due_events.
        schedule_state state{c.looked_at, {}};
        std::vector<std::pair<int, std::int64_t>> due;
        for (const planned_event& e : due_events(c.times, state, c.now))
            due.emplace_back(e.minutes_before, local_seconds(e.restart));
        EXPECT_EQ(due, c.due);
    }
}

// Local and real time advance together, with no change of offset.
constexpr schedule_clock later(schedule_clock clock, std::int64_t seconds) {
    return {clock.local + seconds, clock.utc + seconds};
}

// A run of looks at the clock: the restarts given over the whole run.
TEST(RestartSchedule, NoPlannedMomentIsGivenTwiceWhateverTheClockDoes) {
    const daily_time times[] = {4 * 60};
    // The state comes from schedule_from at the first look, and only restarts (minutes_before 0)
    // are collected across every look.
    const auto restarts_over = [&](std::vector<schedule_clock> looks) {
        schedule_state state = schedule_from(looks.front());
        std::vector<std::int64_t> given;
        for (const schedule_clock& now : looks)
            for (const planned_event& e : due_events(times, state, now))
                if (e.minutes_before == 0) given.push_back(local_seconds(e.restart));
        return given;
    };
    // Set back three hours after the restart: the schedule starts afresh, and the
    // 04:00 it reaches again is the one already given.
    const schedule_clock five = clock_at(day + 5 * h), two_again = offset_moved(later(five, 1), -3 * h);
    EXPECT_EQ(restarts_over({clock_at(day + 4 * h - 1), clock_at(day + 4 * h), five, two_again, later(two_again, 2 * h)}),
              std::vector<std::int64_t>{day + 4 * h});
    // Set back three hours before the restart: afresh, so the restart comes at
    // 04:00 of the new time, not three hours late.
    const schedule_clock half_past_six = clock_at(day + 6 * h + 30 * m),
                         one_before = {day + 4 * h - 1, half_past_six.utc + 1};
    EXPECT_EQ(restarts_over({half_past_six, one_before, later(one_before, 1)}), std::vector<std::int64_t>{day + 4 * h});
    // Daylight saving ends: 03:00 becomes 02:00 again; the 02:30 restart runs once.
    const schedule_clock before_change = clock_at(day + 3 * h - 1), after = offset_moved(later(before_change, 1), -h);
    const daily_time half_past_two[] = {2 * 60 + 30};
    schedule_state state = schedule_from(clock_at(day + 2 * h + 29 * m + 59));
    std::size_t given = 0;
    for (const schedule_clock& now : {clock_at(day + 2 * h + 30 * m), before_change, after, later(after, 30 * m)})
        for (const planned_event& e : due_events(half_past_two, state, now)) given += e.minutes_before == 0;
    EXPECT_EQ(given, 1u);
}

TEST(RestartSchedule, RestartsAtLeastSixteenMinutesApart) {
    // Gaps count around midnight: 0 and 1424 are 1440 − 1424 = 16 minutes apart, enough, while
    // 1425 leaves 15; one pair closer than 16, as 960 and 970, fails the whole table.
    const std::vector<std::pair<std::vector<daily_time>, bool>> cases = {
        {{240}, true},           {{240, 256}, true},  {{240, 255}, false},
        {{0, 1424}, true},       {{0, 1425}, false},  // across midnight
        {{240, 960, 970}, false},
    };
    for (const auto& [times, apart] : cases) EXPECT_EQ(far_enough_apart(times), apart) << testing::PrintToString(times);
}

}  // namespace
