// Planned restarts at set local times, every day: which warnings and restarts are
// due at a moment of the clock. A pure function of the times it is given; the slot
// drives it with the local clock once a second.
//
// An event is due only within the minute that follows its moment: a time that
// passed while the tool could not act (the machine asleep, the clock set forward)
// is skipped, not caught up. The slot remembers the latest moment it has looked
// at, and an event is due only after it: a clock set back never gives the same
// warning or restart twice, and a slot started after a warning's moment does not
// give that warning.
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

// The events whose moment lies after `looked_at` (the latest moment the slot has
// looked at) and at or before `now`, and less than a minute before `now`; in the
// order of their moments.
std::vector<planned_event> due_events(std::span<const daily_time> times, std::int64_t looked_at, std::int64_t now);
