/*
 * Decides, from a slot's starts, ends, appearances and clock ticks, whether a crashed server
 * restarts at once or is held back. All state lives in the caller's crash_loop_record. A gone
 * event outside a wait goes to on_gone, which measures the uptime and counts quick starts. A hold
 * is cleared only by a later tick at or past hold_until_ms, or by an appearance.
 */
#include "watchdog/crash_loop.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint64_t ms_per_minute = 60'000;

crash_decision on_gone(crash_loop_record& record, std::optional<int> loop_count, std::uint64_t now_ms,
                       std::uint64_t ended_ms) {
    // The start is taken out of the record, so a second gone without a new start has no uptime and
    // restarts without counting.
    const std::optional<std::uint64_t> up_since = std::exchange(record.up_since_ms, std::nullopt);
    const std::optional<std::uint64_t> lasted =
        up_since ? std::optional(ended_ms > *up_since ? ended_ms - *up_since : 0) : std::nullopt;
    // An unknown uptime counts as not quick. With loop_count 3, servers gone 2, 1 and 4 minutes
    // after their starts give quick_starts 1 and 2 (restart), then 3 (hold).
    if (!lasted || *lasted >= quick_start_minutes * ms_per_minute) {
        record.quick_starts = 0;
        if (lasted && *lasted >= loop_ended_minutes * ms_per_minute) record.last_hold_minutes = 0;
        return {crash_step::restart};
    }
    ++record.quick_starts;
    if (!loop_count || record.quick_starts < *loop_count) return {crash_step::restart};
    const int last = record.last_hold_minutes;
    // Waits run 5, 10, 20, 40, then 60 for each later quick start. An uptime of 5 to 30 minutes
    // resets the row but keeps last_hold_minutes, so the next hold resumes the doubling.
    record.last_hold_minutes = last == 0 ? first_hold_minutes : std::min(2 * last, longest_hold_minutes);
    record.hold_until_ms = now_ms + record.last_hold_minutes * ms_per_minute;
    return {crash_step::hold, record.quick_starts, record.last_hold_minutes, *record.hold_until_ms};
}

}  // namespace

crash_decision next_crash_step(crash_loop_record& record, std::optional<int> loop_count, std::uint64_t now_ms,
                               const crash_event& event) {
    switch (event.what) {
    case crash_happening::started:
        record.hold_until_ms.reset();
        record.up_since_ms = event.at_ms;
        return {};
    case crash_happening::appeared:
        if (!record.hold_until_ms) return {};
        record.hold_until_ms.reset();
        record.up_since_ms = event.at_ms;
        return {};
    case crash_happening::tick:
        // A tick restarts only once the wait has run out; ticks outside a wait do nothing.
        if (!record.hold_until_ms || now_ms < *record.hold_until_ms) return {};
        record.hold_until_ms.reset();
        return {crash_step::restart};
    case crash_happening::gone:
        // No server of the slot's runs during a wait.
        if (record.hold_until_ms) return {};
        return on_gone(record, loop_count, now_ms, event.at_ms);
    }
    return {};
}

std::string hold_line(std::string_view process_word, int quick_starts, int hold_minutes) {
    return std::string(process_word) + "服务端连续" + std::to_string(quick_starts) + "次在启动后" +
           std::to_string(quick_start_minutes) + "分钟内退出," + std::to_string(hold_minutes) + "分钟后再次启动 ";
}
