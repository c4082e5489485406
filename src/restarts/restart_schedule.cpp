/*
 * Converts between calendar dates and a flat count of local seconds, parses and prints daily
 * times, and decides which warnings and restarts fall due. due_events walks every day that can
 * hold a due moment. For each one it tests each warning offset and the restart itself against the
 * window between the state's last look and now. It records restart moments in the state so that
 * none is given twice. The state comes from schedule_from and must be passed back as due_events
 * left it on each call.
 */
#include "restarts/restart_schedule.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t due_for = 60;  // an event left longer than this is skipped

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// civil calendar algorithms).
std::int64_t days_from_civil(int year, int month, int day) {
    // Counting the year from March puts the leap day last, so day_of_year needs no leap test. For
    // 2024-03-01 the year stays 2024 and day_of_year is 0; for 2024-01-01 the year becomes 2023
    // and day_of_year is 306.
    year -= month <= 2;
    // Subtracting 399 first makes the division round down for negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int year_of_era = static_cast<int>(year - era * 400);
    const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // Traced for 1970-01-01: era is 4, day_of_era is 135080, and 4*146097+135080 is 719468, so the
    // result is 0.
    return era * 146097 + day_of_era - 719468;
}

// Whole days since 1970-01-01, rounded down also before it.
std::int64_t days_of(std::int64_t seconds) {
    // For -1 second this gives (-1-86399)/86400 = -1, the day before 1970-01-01, where plain
    // division would truncate to 0.
    return (seconds >= 0 ? seconds : seconds - (seconds_per_day - 1)) / seconds_per_day;
}

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int day_of_era = static_cast<int>(days - era * 146097);
    const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int shifted_month = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    // Months counted from March are turned back into calendar months, and January and February
    // then belong to the following year.
    month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    year = static_cast<int>(year_of_era + era * 400) + (month <= 2);
}

}  // namespace

std::optional<daily_time> parse_daily_time(std::wstring_view text) {
    const auto colon = text.find(L':');
    // One or two hour digits and exactly two minute digits are accepted: "7:05" and "07:05" pass,
    // while "7:5", ":05" and "123:00" fail.
    if (colon == std::wstring_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return std::nullopt;
    int hour = 0, minute = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == colon) continue;
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        int& field = i < colon ? hour : minute;
        field = field * 10 + (text[i] - L'0');
    }
    // Two digits can reach 99, so the range is checked after parsing; "07:05" becomes 425.
    if (hour > 23 || minute > 59) return std::nullopt;
    return hour * 60 + minute;
}

std::string daily_times_text(std::span<const daily_time> times) {
    std::string text;
    for (const daily_time time : times) {
        char one[8];
        // Eight bytes hold "HH:MM" and its terminator for any time from 0 to 1439.
        std::snprintf(one, sizeof one, "%02d:%02d", time / 60, time % 60);
        text += (text.empty() ? "" : ",") + std::string(one);
    }
    return text;
}

std::int64_t local_seconds(const date_time& moment) {
    return days_from_civil(moment.year, moment.month, moment.day) * seconds_per_day + moment.hour * 3600 +
           moment.minute * 60 + moment.second;
}

date_time local_date_time(std::int64_t seconds) {
    const std::int64_t days = days_of(seconds);
    // of_day is never negative because the day count is rounded down: -1 gives day -1 and 86399
    // seconds, which is 23:59:59 on 1969-12-31.
    const auto of_day = static_cast<int>(seconds - days * seconds_per_day);
    date_time moment{};
    civil_from_days(days, moment.year, moment.month, moment.day);
    moment.hour = of_day / 3600;
    moment.minute = of_day / 60 % 60;
    moment.second = of_day % 60;
    return moment;
}

// The look is set one second back so that an event falling exactly at now is still due on the
// first call, because moments must lie after looked_at.
schedule_state schedule_from(schedule_clock now) { return {{now.local - 1, now.utc - 1}, {}}; }

std::vector<planned_event> due_events(std::span<const daily_time> times, schedule_state& state, schedule_clock now) {
    constexpr std::int64_t set_back_afresh = 2 * 3600;
    // A set-back of more than two hours discards the look but keeps restarts_given, which is what
    // stops a planned restart from being given a second time.
    if (now.local < state.looked_at.local - set_back_afresh) {
        state.looked_at = schedule_from(now).looked_at;
        return {};
    }
    const std::int64_t looked_at = state.looked_at.local;
    // The local clock moved on while hardly any real time passed: its offset changed.
    const bool offset_jump = now.utc - state.looked_at.utc < due_for && now.local - looked_at >= due_for;
    // max keeps the look from moving backwards on a small set-back, so moments that have already
    // passed are not due again.
    state.looked_at = {std::max(looked_at, now.local), now.utc};

    struct timed_event {
        std::int64_t moment;
        planned_event event;
    };
    std::vector<timed_event> due;
    // A due moment lies after the last look (or, at a jump of the offset, within a
    // day before now) and at most a quarter of an hour before its restart: the
    // restart falls between the day of the earlier of those and the day after now.
    const std::int64_t first_day = days_of(std::max(looked_at, now.local - seconds_per_day)) * seconds_per_day;
    // The loop runs through the day after now because a warning can fall before midnight: the
    // 15-minute warning of a 00:05 restart lies at 23:50 on the day before.
    for (std::int64_t day = first_day; day <= days_of(now.local) * seconds_per_day + seconds_per_day;
         day += seconds_per_day)
        for (const daily_time time : times) {
            const std::int64_t restart = day + time * 60;
            const auto consider = [&](int before) {
                const std::int64_t moment = restart - before * 60;
                if (moment <= looked_at || moment > now.local) return;
                // A moment is due only within 60 seconds after it; only the restart itself, never
                // a warning, is also taken when the offset jumped.
                const bool in_time = now.local - moment < due_for || (before == 0 && offset_jump);
                if (!in_time) return;
                if (before == 0) {
                    // A planned moment already given is skipped, which covers a clock set back far
                    // enough to pass over it again.
                    if (std::ranges::find(state.restarts_given, restart) != state.restarts_given.end()) return;
                    state.restarts_given.push_back(restart);
                }
                due.push_back({moment, {before, local_date_time(restart)}});
            };
            for (const int before : warning_minutes) consider(before);
            consider(0);
        }
    // Two days of restarts are all that a clock set back can reach.
    std::erase_if(state.restarts_given, [&](std::int64_t given) { return given < now.local - 2 * seconds_per_day; });
    // The sort is stable, so events with equal moments keep the order in which they were found,
    // warnings before restarts within each planned time.
    std::ranges::stable_sort(due, {}, &timed_event::moment);
    std::vector<planned_event> events;
    for (const timed_event& t : due) events.push_back(t.event);
    return events;
}

bool far_enough_apart(std::span<const daily_time> times) {
    constexpr int minutes_per_day = 1440;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const int next = i + 1 < times.size() ? times[i + 1] : times.front() + minutes_per_day;
        // A single time always passes. The last time is compared with the first plus a day, so
        // 23:50 and 00:05 are 15 minutes apart and fail.
        if (times.size() > 1 && next - times[i] < least_minutes_between_restarts) return false;
    }
    return true;
}
