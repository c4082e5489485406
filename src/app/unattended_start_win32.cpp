#include "app/unattended_start.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "app/command_line.h"
#include "app/slot_control.h"
#include "base/controls.h"
#include "base/log.h"
#include "base/run_directory.h"
#include "base/tool_folder.h"
#include "base/wide_text_win32.h"
#include "restarts/planned_restarts.h"

namespace {

std::optional<command_line> requested;

std::optional<std::string> log_file_refusal(const command_line& line) {
    if (!line.log_file || start_log_file(path_from(run_directory(), *line.log_file), narrow(*line.log_file)))
        return std::nullopt;
    return "日志文件无法打开,请检查: " + narrow(*line.log_file);
}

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
    requested = std::get<command_line>(parsed);
}

void start_unattended() {
    if (!requested) return;
    std::vector<std::string> refusals;
    if (auto refusal = log_file_refusal(*requested)) refusals.push_back(std::move(*refusal));
    if (requested->stop_grace) set_stop_grace(*requested->stop_grace);
    for (std::size_t row = 0; row < slot_table.size(); ++row) {
        const auto& request = requested->slots[row];
        if (!request) continue;
        // The plan is the slot's also when it cannot start now: it is armed when
        // the slot is started later.
        plan_restarts(slot_table[row], request->restart_times, requested->backups.value_or(0));
        write_text(slot_table[row].process_list, narrow(request->name));
        write_text(slot_table[row].interval_list, narrow(request->seconds));
        if (auto refusal = start_slot(slot_table[row])) refusals.push_back(std::move(*refusal));
    }
    std::string box;
    for (const std::string& refusal : refusals) {
        append_log_line(refusal + " ");
        box += (box.empty() ? "" : "\n") + refusal;
    }
    if (!box.empty()) show_message(box);
}
