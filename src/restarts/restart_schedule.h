// Planned restarts at set local times, every day: which warnings and restarts are
// due at a moment of the clock. A pure function of the clock readings it is given;
// the slot drives it with the real clock once a second.
//
// An event is due only within the minute that follows its moment: a time that
// passed while the tool could not act (the machine asleep, the clock set forward)
// is skipped, not caught up. What tells the two apart from a change of the local
// time's offset (a daylight-saving change) is the real time passed, in UTC: when
// the local clock jumps over a restart while hardly any real time passed, the
// restart runs at the change. The schedule remembers the latest moment it has
// looked at, and an event is due only after it: a clock set back a little gives
// no warning or restart twice; a clock set back by more than two hours starts the
// schedule afresh from the new time, and a restart already given for a planned
// moment is not given again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/time_stamp.h"

// A time of day as minutes after midnight, 0 to 1439.
using daily_time = int;

// The warnings before each restart, in minutes, earliest first.
inline constexpr int warning_minutes[] = {15, 5, 1};

// "HH:MM" or "H:MM", 24-hour; nothing for anything else.
std::optional<daily_time> parse_daily_time(std::wstring_view text);

// "04:00,16:00": the times, each as HH:MM, joined by commas.
std::string daily_times_text(std::span<const daily_time> times);

// Seconds on the local calendar (days since 1970-01-01 times 86,400 plus the
// time of day), and back: moments that can be compared and counted.
std::int64_t local_seconds(const date_time& moment);
date_time local_date_time(std::int64_t seconds);

struct planned_event {
    int minutes_before;  // 15, 5 or 1 for a warning; 0 for the restart itself
    date_time restart;   // the planned restart this event belongs to
};

// The clock as the schedule reads it: the local time as local_seconds counts it,
// and the UTC time in seconds.
struct schedule_clock {
    std::int64_t local = 0, utc = 0;
};

// What the schedule keeps between its looks.
struct schedule_state {
    schedule_clock looked_at;                 // the latest moment looked at
    std::vector<std::int64_t> restarts_given;  // planned moments of the restarts given lately
};

// A schedule started at `now`: nothing before it is due.
schedule_state schedule_from(schedule_clock now);

// The events due at `now`, in the order of their moments; the state moves on.
std::vector<planned_event> due_events(std::span<const daily_time> times, schedule_state& state, schedule_clock now);

// The least time between two restarts of a day (across midnight too), in
// minutes: the warnings of one fall after the one before.
inline constexpr int least_minutes_between_restarts = 16;

// Whether the times (sorted) keep that distance.
bool far_enough_apart(std::span<const daily_time> times);
