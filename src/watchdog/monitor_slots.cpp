// The four monitor slots. A slot's state is its controls: the button caption,
// the two lists' enabled state and the timers' periods; and beside them its
// record: which server is its own among those of its name, and what its last
// restart started (so that it never starts a second server while that runs under
// another name). Starting refuses what would run a slot
// that never checks or restarts without end, or that watches another slot's
// server; stopping always works.
#include "watchdog/monitor_slots.h"

#include <algorithm>

#include "base/clock.h"
#include "base/controls.h"
#include "base/log.h"
#include "base/run_directory.h"
#include "watchdog/exit_codes.h"
#include "watchdog/interval.h"
#include "watchdog/process_name.h"
#include "watchdog/run_program.h"
#include "watchdog/slot_record.h"
#include "watchdog/slot_server.h"
#include "watchdog/tick_step.h"

bool slot_started(const slot& s) { return read_caption(s.button) == caption_running; }

namespace {

// The refusal when another running slot of the same name watches that server.
std::optional<std::string> refusal_of_same_server(const slot& s, const slot_server& server) {
    const std::string name = to_lower_case(read_text(s.process_list));
    for (const slot& other : slot_table)
        if (&other != &s && slot_started(other) &&
            to_lower_case(read_text(other.process_list)) == name && same_server(server, record_of(other).server))
            return std::string(s.process_word) + "与" + std::string(other.process_word) + "监控的是同一个服务端,请检查!";
    return std::nullopt;
}

}  // namespace

void stop_monitor(const slot& s) {
    forget_record(s);
    append_log_line(s.stop_line);
    write_caption(s.button, caption_stopped);
    set_disabled(s.process_list, false);
    set_disabled(s.interval_list, false);
    set_period(s.timer, 0);
    set_period(s.schedule_timer, 0);
}

std::optional<std::string> start_monitor(const slot& s) {
    if (!file_exists(path_beside_tool(s.batch_file))) return std::string(s.missing_batch_message);
    if (read_text(s.process_list).empty()) return std::string(no_name_message);
    const std::optional<std::int32_t> period = usable_period(read_text(s.interval_list));
    if (!period) return std::string(bad_interval_message);
    const slot_server server = server_in_batch_file(s);
    if (auto refusal = refusal_of_same_server(s, server)) return refusal;
    forget_record(s);
    append_log_line(s.start_line);
    watch_slot_server(s, server);
    write_caption(s.button, caption_running);
    set_disabled(s.process_list, true);
    set_disabled(s.interval_list, true);
    set_period(s.timer, *period);
    return std::nullopt;
}

namespace {

std::optional<int> crash_loop_count;  // /crashloop: quick starts in a row before a slot holds back

// The server is gone: the crash line and its batch file, or with /crashloop, while
// it dies soon after each start, the hold line and a wait; each with the server's
// exit code where the slot held it.
void restart_after_crash(const slot& s, slot_record& record) {
    const std::uint64_t now = steady_ms();
    const bool holding = record.crash_loop.hold_until_ms.has_value();
    // Where the slot held no process, it ended after the last tick that saw it.
    const std::uint64_t ended_at =
        record.ended ? now - std::min(now, record.ended->ms_ago) : std::max(record.seen_running_ms, std::uint64_t{1});
    const crash_decision decision = next_crash_step(
        record.crash_loop, crash_loop_count, now,
        holding ? crash_event{crash_happening::tick, now} : crash_event{crash_happening::gone, ended_at});
    if (decision.step == crash_step::nothing) return;
    append_log_line(decision.step == crash_step::hold
                        ? hold_line(s.process_word, decision.quick_starts, decision.hold_minutes)
                        : std::string(s.crash_line));
    if (record.ended) append_log_line(exit_code_line(s.process_word, record.ended->exit_code));
    record.ended.reset();
    if (decision.step == crash_step::restart) restart_server(s);
}

}  // namespace

void set_crash_loop(int count) { crash_loop_count = count; }

bool holding_back(const slot& s) { return record_of(s).crash_loop.hold_until_ms.has_value(); }

// A list that cannot be had tells nothing: the next tick asks again.
void monitor_tick(const slot& s) {
    slot_record& record = record_of(s);
    const std::optional<bool> running = slot_server_running(s);
    if (!running) return;
    const std::optional<bool> last_restart_running = *running ? std::nullopt : recorded_running(record.last_restart);
    switch (next_tick_step(*running, last_restart_running, record.held_back_said)) {
        case tick_step::none:
            // The slot's server runs: whatever the restart started beside it (a
            // helper, a console left at pause) must not hold back the next one.
            let_go(record.last_restart);
            record.held_back_said = false;
            record.ended.reset();  // one of the slot's processes ended, another runs
            record.seen_running_ms = steady_ms();
            // One started by hand during a hold ends the hold.
            if (record.crash_loop.hold_until_ms)
                next_crash_step(record.crash_loop, crash_loop_count, steady_ms(), {crash_happening::appeared, steady_ms()});
            return;
        case tick_step::say_held_back:
            record.held_back_said = true;
            return append_log_line(s.held_back_line);
        case tick_step::stay_held_back:
            return;
        case tick_step::restart:
            return restart_after_crash(s, record);
    }
}

bool restart_server(const slot& s) {
    slot_record& record = record_of(s);
    record.held_back_said = false;
    record.ended.reset();
    next_crash_step(record.crash_loop, crash_loop_count, steady_ms(), {crash_happening::started, steady_ms()});
    confirm_deploy_before_start(s);
    const bool ran = run_recorded(s.batch_file, record.last_restart);
    if (!ran) append_log_line(s.restart_failed_line);
    return ran;
}

bool server_of_folder_runs(const std::string& user_dir) {
    for (const slot& s : slot_table)
        if (slot_started(s) && serves_tool_folder(s, user_dir) && slot_server_running(s) == true) return true;
    return false;
}
