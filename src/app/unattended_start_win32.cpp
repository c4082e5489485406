#include "app/unattended_start.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>

#include "app/command_line.h"
#include "app/settings_file.h"
#include "app/settings_file_win32.h"
#include "app/slot_control.h"
#include "base/controls.h"
#include "base/log.h"
#include "base/log_file.h"
#include "base/message_box.h"
#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "health/slot_health.h"
#include "notices/notices.h"
#include "restarts/planned_restarts.h"
#include "updates/server_updates.h"
#include "watchdog/monitor_slots.h"

namespace {

std::optional<start_choices> requested;
bool settings_file_read = false;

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

namespace {

// The box for a choice that cannot be used, by where it came from.
void refuse(const choice_origin& origin, std::string_view reason) {
    if (origin.line == 0) return show_message(unusable_command_line_message(narrow(origin.text)));
    show_message(settings_file_refusal_message(origin.line, narrow(origin.text), reason));
}

// The server's name from the window, in bold: several servers may share a channel.
std::string server_name_prefix() { return bold_server_name(read_text(control::服务器名称输入框)); }

void start_webhook(const std::wstring& url, const std::wstring& events) {
    if (!start_notices(url, *notice_events_of(narrow(events))))
        return append_log_line("Discord通知无法启用: 无法启动工作线程 ");
    set_log_listener([](std::string_view line) {
        if (const std::optional<notice_event> event = event_of_line(line))
            notice_text(*event, std::string(line), server_name_prefix());
    });
    append_log_line("Discord通知已启用: " + shown_webhook_url(narrow(url)) + " ");
}

// One message that the slots watch, so that the operator sees the webhook works.
void notice_watching() {
    std::string words;
    for (const slot& s : slot_table)
        if (slot_started(s)) words += (words.empty() ? "" : "、") + std::string(s.process_word);
    if (!words.empty()) notice_text(notice_event::start, "ConanDeploy已启动,监控中: " + words + " ", server_name_prefix());
}

}  // namespace

bool take_start_choices(const std::vector<std::wstring>& arguments) {
    start_watching_settings_file();  // also after a bad file: its mending is said
    std::optional<start_choices> from_file;
    if (const std::optional<settings_file_bytes> file = read_start_settings_file()) {
        if (!file->bytes)
            return show_message("无法读取设置文件" + std::string(settings_file_name) + ": " + file->failure), false;
        auto read = read_settings_file(settings_file_text(*file->bytes));
        if (const auto* refusal = std::get_if<settings_file_refusal>(&read))
            return refuse({refusal->line, refusal->text}, refusal->reason), false;
        from_file = std::move(std::get<start_choices>(read));
    }
    auto parsed = parse_command_switches(arguments);
    if (const auto* unusable = std::get_if<std::wstring>(&parsed)) return refuse({0, *unusable}, {}), false;
    start_choices both = from_file ? merged(std::move(*from_file), std::get<start_choices>(parsed))
                                   : std::move(std::get<start_choices>(parsed));
    if (const std::optional<unmet_need> unmet = first_unmet_need(both)) return refuse(unmet->origin, unmet->reason), false;
    if (both.steamcmd && !file_exists(path_from(run_directory(), *both.steamcmd))) {
        const choice_origin origin = both.origins.of(choice_word(L"steamcmd"));
        // The command line's box names the path, as for any value it cannot use.
        return refuse(origin.line ? origin : choice_origin{0, *both.steamcmd}, "(找不到该文件)"), false;
    }
    const bool unattended = !arguments.empty() || any_watch(both);
    settings_file_read = from_file.has_value();
    requested = std::move(both);
    return !unattended;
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
    if (settings_file_read) append_log_line("已读取设置文件: " + std::string(settings_file_name) + " ");
    if (requested->webhook)
        start_webhook(*requested->webhook, requested->webhook_events.value_or(widen(default_notice_events)));
    if (requested->stop_grace) set_stop_grace(*requested->stop_grace);
    if (requested->crash_loop) set_crash_loop(*requested->crash_loop);
    if (requested->hang_check) set_hang_check(*requested->hang_check);
    if (requested->steamcmd)
        set_server_updates(path_from(run_directory(), *requested->steamcmd), requested->update_check,
                           requested->update_lead.value_or(default_update_lead_minutes));
    for (std::size_t row = 0; row < slot_table.size(); ++row) {
        const auto& choice = requested->slots[row];
        if (!choice) continue;
        // The plan is the slot's also when it cannot start now: it is armed when
        // the slot is started later.
        plan_restarts(slot_table[row], choice->restart_times, requested->backups.value_or(0));
        // A row is filled with what is given; a slot that watches takes its two
        // values as they stand, and a start refuses them as its button would.
        if (choice->watch || !choice->name.empty()) write_text(slot_table[row].process_list, narrow(choice->name));
        if (choice->watch || !choice->seconds.empty()) write_text(slot_table[row].interval_list, narrow(choice->seconds));
        if (!choice->watch) continue;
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
    notice_watching();
    if (!box.empty()) show_message(box);
}
