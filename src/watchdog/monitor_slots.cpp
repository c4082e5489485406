// The four monitor slots. A slot's state is its controls: the button caption,
// the two lists' enabled state and the timer's period; and beside them what its
// last restart started, so that it never starts a second server while that one
// runs. Starting refuses what would run a slot that never checks or restarts
// without end; stopping always works.
#include <array>
#include <string>

#include "app/controls.h"
#include "app/log.h"
#include "app/shell.h"
#include "watchdog/interval.h"
#include "watchdog/tick_step.h"
#include "watchdog/watchdog.h"

namespace {

// Whether the slot has said that it holds back a restart, since it last changed.
std::array<bool, slot_table.size()> held_back_said{};

bool& held_back_said_of(const slot& s) { return held_back_said[slot_index(s)]; }

// A slot that starts or stops forgets what it started, and starts afresh.
void forget_restarts(const slot& s) {
    forget_slot_program(s);
    held_back_said_of(s) = false;
}

void start_monitor(const slot& s) {
    if (!file_exists(path_beside_tool(s.batch_file))) return show_message(s.missing_batch_message);
    if (read_text(s.process_list).empty()) return show_message(no_name_message);
    const std::optional<std::int32_t> period = usable_period(read_text(s.interval_list));
    if (!period) return show_message(bad_interval_message);
    forget_restarts(s);
    append_log_line(s.start_line);
    write_caption(s.button, caption_running);
    set_disabled(s.process_list, true);
    set_disabled(s.interval_list, true);
    set_period(s.timer, *period);
}

void stop_monitor(const slot& s) {
    forget_restarts(s);
    append_log_line(s.stop_line);
    write_caption(s.button, caption_stopped);
    set_disabled(s.process_list, false);
    set_disabled(s.interval_list, false);
    set_period(s.timer, 0);
}

}  // namespace

void toggle_monitor(const slot& s) {
    if (read_caption(s.button) == caption_stopped)
        start_monitor(s);
    else
        stop_monitor(s);
}

// A snapshot that fails tells nothing: the next tick asks again.
void monitor_tick(const slot& s) {
    const std::optional<bool> running = is_process_running(read_text(s.process_list), false);
    if (!running) return;
    bool& said = held_back_said_of(s);
    const std::optional<bool> last_restart_running = *running ? std::nullopt : slot_program_running(s);
    switch (next_tick_step(*running, last_restart_running, said)) {
        case tick_step::none:
            said = false;
            return;
        case tick_step::say_held_back:
            said = true;
            return append_log_line(s.held_back_line);
        case tick_step::stay_held_back:
            return;
        case tick_step::restart:
            said = false;
            append_log_line(s.crash_line);
            if (!run_slot_program(s)) append_log_line(s.restart_failed_line);
            return;
    }
}

// Every list gets the current names, one item per process, and keeps its text.
void refresh_process_lists() {
    const auto names = system_process_list();
    if (!names) return;
    for (const slot& s : slot_table) {
        const std::string text = read_text(s.process_list);
        clear_items(s.process_list);
        for (const std::string& name : *names) add_item(s.process_list, name);
        write_text(s.process_list, text);
    }
}
