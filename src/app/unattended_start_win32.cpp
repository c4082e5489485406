#include "app/unattended_start.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "app/command_line.h"
#include "app/slot_control.h"
#include "base/controls.h"
#include "base/log.h"
#include "base/log_file.h"
#include "base/message_box.h"
#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "health/slot_health.h"
#include "restarts/planned_restarts.h"
#include "updates/server_updates.h"
#include "watchdog/monitor_slots.h"

namespace {

std::optional<command_line> requested;

// The writer opens the file while the slots start; its answer is waited for at
// most this long, so that an open that hangs on a share holds no start.
constexpr std::uint64_t log_file_answer_ms = 2000;

}  // namespace

std::vector<std::wstring> command_line_arguments() {
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) return {};
    std::vector<std::wstring> arguments(list + std::min(count, 1), list + count);
    LocalFree(list);
    return arguments;
}

void take_command_line(const std::vector<std::wstring>& arguments) {
    const auto parsed = parse_command_line(arguments);
    if (const auto* unusable = std::get_if<std::wstring>(&parsed))
        return show_message(unusable_command_line_message(narrow(*unusable)));
    const command_line& line = std::get<command_line>(parsed);
    if (line.steamcmd && !file_exists(path_from(run_directory(), *line.steamcmd)))
        return show_message(unusable_command_line_message(narrow(*line.steamcmd)));
    requested = line;
}

void start_unattended() {
    if (!requested) return;
    // Each with the slot it belongs to: whoever reads the log file from afar must
    // see which slots are down.
    struct refusal {
        std::string_view slot_word;  // empty for the log file's
        std::string text;
        std::string named() const { return slot_word.empty() ? text : std::string(slot_word) + ": " + text; }
    };
    std::vector<refusal> refusals;
    if (requested->log_file) start_log_file(path_from(run_directory(), *requested->log_file), narrow(*requested->log_file));
    if (requested->stop_grace) set_stop_grace(*requested->stop_grace);
    if (requested->crash_loop) set_crash_loop(*requested->crash_loop);
    if (requested->hang_check) set_hang_check(*requested->hang_check);
    if (requested->steamcmd)
        set_server_updates(path_from(run_directory(), *requested->steamcmd), requested->update_check,
                           requested->update_lead.value_or(default_update_lead_minutes));
    for (std::size_t row = 0; row < slot_table.size(); ++row) {
        const auto& request = requested->slots[row];
        if (!request) continue;
        // The plan is the slot's also when it cannot start now: it is armed when
        // the slot is started later.
        plan_restarts(slot_table[row], request->restart_times, requested->backups.value_or(0));
        write_text(slot_table[row].process_list, narrow(request->name));
        write_text(slot_table[row].interval_list, narrow(request->seconds));
        if (auto text = start_slot(slot_table[row])) refusals.push_back({slot_table[row].process_word, std::move(*text)});
    }
    if (log_file_opened(log_file_answer_ms) == false)
        refusals.insert(refusals.begin(), {{}, "日志文件无法打开,请检查: " + log_file_name()});
    std::string box;
    for (const refusal& each : refusals) {
        append_log_line(each.named() + " ");
        box += (box.empty() ? "" : "\n") + each.named();
    }
    // One refusal keeps its own words, as the button would show them.
    if (refusals.size() == 1) box = refusals.front().text;
    if (!box.empty()) show_message(box);
}
