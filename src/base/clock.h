// The clocks: the local time the log stamps and the schedules read, UTC for telling
// a change of the local time's offset, and milliseconds for waits. Read at the
// edge only: whatever depends on the time is a function of the time it is given.
// Defined only in the tool itself: a benchmark that links the libraries without
// them brings its own definitions.
#pragma once

#include <cstdint>

#include "base/time_stamp.h"

date_time current_time();    // local time, to the whole second
std::int64_t utc_seconds();  // UTC, in seconds: what tells a change of the local time's offset
std::uint64_t steady_ms();   // milliseconds that no clock change moves, for waits
