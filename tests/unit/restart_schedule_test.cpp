#include "watchdog/restart_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::int64_t at(int year, int month, int day, int hour, int minute, int second = 0) {
    return local_seconds({year, month, day, hour, minute, second});
}

struct time_case {
    const wchar_t* text;
    std::optional<daily_time> time;
};

const time_case time_cases[] = {
    {L"04:00", 240}, {L"4:00", 240},  {L"23:59", 1439}, {L"00:00", 0},    {L"24:00", {}}, {L"12:60", {}},
    {L"4:0", {}},    {L"004:00", {}}, {L"04-00", {}},   {L"", {}},        {L":00", {}},   {L"4:00 ", {}},
    {L"０4:00", {}}, {L"-1:00", {}},
};

TEST(RestartSchedule, TimesAreTwentyFourHourHoursAndMinutes) {
    for (const time_case& c : time_cases) EXPECT_EQ(parse_daily_time(c.text), c.time) << testing::PrintToString(std::wstring(c.text));
    const daily_time times[] = {240, 960, 5};
    EXPECT_EQ(daily_times_text(times), "04:00,16:00,00:05");
}

TEST(RestartSchedule, LocalSecondsCountCalendarDays) {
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
    std::int64_t looked_at, now;
    std::vector<std::pair<int, std::int64_t>> due;  // minutes before, the restart's moment
};

const std::int64_t day = at(2026, 12, 12, 0, 0);
const std::int64_t next_day = at(2026, 12, 13, 0, 0);
constexpr int h = 3600, m = 60;

const due_case due_cases[] = {
    {"nothing yet", {4 * 60}, day + 3 * h, day + 3 * h + 1, {}},
    {"the 15-minute warning, at its second", {4 * 60}, day + 3 * h + 44 * m + 59, day + 3 * h + 45 * m,
     {{15, day + 4 * h}}},
    {"a tick late within the minute still gives it", {4 * 60}, day + 3 * h + 44 * m + 59, day + 3 * h + 45 * m + 40,
     {{15, day + 4 * h}}},
    {"the 5-minute warning", {4 * 60}, day + 3 * h + 54 * m + 59, day + 3 * h + 55 * m, {{5, day + 4 * h}}},
    {"the restart", {4 * 60}, day + 3 * h + 59 * m + 59, day + 4 * h, {{0, day + 4 * h}}},
    {"given once: the next tick gives nothing", {4 * 60}, day + 4 * h, day + 4 * h + 1, {}},
    {"across midnight: a warning on the day before", {5}, day + 23 * h + 49 * m + 59, day + 23 * h + 50 * m,
     {{15, next_day + 5 * m}}},
    {"across midnight: the restart just after it", {0}, day + 23 * h + 59 * m + 59, next_day, {{0, next_day}}},
    {"started between a warning and its time: only what comes after",
     {4 * 60}, day + 3 * h + 57 * m, day + 3 * h + 59 * m, {{1, day + 4 * h}}},
    {"asleep past the restart: skipped, not caught up", {4 * 60}, day + 3 * h + 50 * m, day + 4 * h + 2 * m, {}},
    {"the clock set forward past a time: skipped", {4 * 60}, day + 3 * h, day + 5 * h, {}},
    {"the clock set back over a restart given: not again", {4 * 60}, day + 4 * h + 30, day + 4 * h, {}},
    {"several times a day, each its own", {4 * 60, 16 * 60}, day + 15 * h + 58 * m + 59, day + 15 * h + 59 * m,
     {{1, day + 16 * h}}},
    {"two events in one tick come in order", {4 * 60, 4 * 60 + 1}, day + 3 * h + 59 * m + 59, day + 4 * h,
     {{0, day + 4 * h}, {1, day + 4 * h + m}}},
};

TEST(RestartSchedule, DueEventsFromATableOfTimes) {
    for (const due_case& c : due_cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, std::int64_t>> due;
        for (const planned_event& e : due_events(c.times, c.looked_at, c.now))
            due.emplace_back(e.minutes_before, local_seconds(e.restart));
        EXPECT_EQ(due, c.due);
    }
}

}  // namespace
