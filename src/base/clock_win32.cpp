// The clocks: the local time the log stamps and the schedule reads, UTC for telling
// a change of the local time's offset, and milliseconds for waits.
#include <windows.h>

#include "base/clock.h"

date_time current_time() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::uint64_t steady_ms() { return GetTickCount64(); }

std::int64_t utc_seconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10'000'000);
}
