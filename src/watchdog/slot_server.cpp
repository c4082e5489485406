#include "watchdog/slot_server.h"

#include "base/controls.h"
#include "base/log.h"
#include "base/run_directory.h"
#include "base/tool_folder.h"
#include "base/wide_text_win32.h"
#include "settings/launch_switches.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "settings/settings_layers.h"
#include "watchdog/process_name.h"
#include "watchdog/server_processes.h"
#include "watchdog/slot_record.h"
#include "watchdog/watchdog.h"

namespace {

void say_watched_by_name(const slot& s) {
    slot_record& record = record_of(s);
    if (record.by_name_said) return;
    record.by_name_said = true;
    append_log_line(std::string(s.process_word) + "无法确定服务端所在文件夹,按进程名称检测 ");
}

// A process the last restart started teaches the slot where its server lies.
void learn_from(slot_record& record, const process_facts& process) {
    if (!process.in_last_restart || !process.executable || !process.user_dir) return;
    const std::wstring& file = *process.executable;
    const std::size_t last = file.find_last_of(L"\\/");
    if (last == std::wstring::npos) return;
    record.server = {server_root_of(std::wstring_view(file).substr(0, last)), process.user_dir};
}

struct found_processes {
    std::vector<unsigned long> own;  // the slot's, and those it cannot tell where it goes by name
    bool cannot_tell = false;
};

// The processes of the slot's name, sorted by whose they are; keeps the handle of
// the first of its own.
std::optional<found_processes> find_slot_processes(const slot& s) {
    slot_record& record = record_of(s);
    const std::string name = read_text(s.process_list);
    found_processes found;
    if (!record.server.known() && !record.last_restart.handle) {
        // By name alone, as ever: nothing to open.
        std::optional<std::vector<unsigned long>> ids = process_ids_named(name);
        if (!ids) return std::nullopt;
        found.own = std::move(*ids);
        return found;
    }
    std::optional<std::vector<watched_process>> processes = watched_processes(name, record.last_restart);
    if (!processes) return std::nullopt;
    for (watched_process& process : *processes) {
        const server_owner owner = owner_of(record.server, process.facts);
        if (owner == server_owner::slot) {
            if (!record.found.handle) {
                learn_from(record, process.facts);
                std::swap(record.found, process.handle);
            }
            found.own.push_back(process.id);
        } else if (owner == server_owner::cannot_tell) {
            found.cannot_tell = true;
            if (!record.server.known()) found.own.push_back(process.id);
        }
        let_go(process.handle);
    }
    return found;
}

}  // namespace

slot_server server_in_batch_file(const slot& s) {
    const std::string batch = read_batch_file(s.batch_file);
    const std::optional<std::string> folder = server_folder_in_batch(batch);
    return {folder ? std::optional(whole_folder(run_directory(), *folder)) : std::nullopt, known_user_dir(batch)};
}

std::optional<std::string> refusal_of_same_server(const slot& s, const slot_server& server) {
    const std::string name = to_lower_case(read_text(s.process_list));
    for (const slot& other : slot_table)
        if (&other != &s && slot_started(other) &&
            to_lower_case(read_text(other.process_list)) == name && same_server(server, record_of(other).server))
            return std::string(s.process_word) + "与" + std::string(other.process_word) + "监控的是同一个服务端,请检查!";
    return std::nullopt;
}

void watch_slot_server(const slot& s, const slot_server& server) {
    record_of(s).server = server;
    if (!server.known()) say_watched_by_name(s);
}

std::optional<bool> slot_server_running(const slot& s) {
    slot_record& record = record_of(s);
    if (still_runs(record.found)) return true;
    let_go(record.found);
    const std::optional<found_processes> found = find_slot_processes(s);
    if (!found) return std::nullopt;
    if (!found->own.empty()) return true;
    if (!found->cannot_tell) return false;
    say_watched_by_name(s);  // a process it cannot open might be its own
    return true;
}

std::optional<std::vector<unsigned long>> slot_server_ids(const slot& s) {
    std::optional<found_processes> found = find_slot_processes(s);
    if (!found) return std::nullopt;
    return std::move(found->own);
}

std::wstring slot_server_folder(const slot& s) {
    const std::optional<std::wstring>& folder = record_of(s).server.folder;
    return folder ? *folder : run_directory();
}

std::string slot_user_dir(const slot& s) {
    const std::optional<std::string>& known = record_of(s).server.user_dir;
    return known ? *known : user_dir_of(read_batch_file(s.batch_file));
}

namespace {

// A path the settings name, in the slot's server's folder.
std::wstring in_server_folder(const slot& s, const server_path& path) {
    const std::optional<std::wstring>& folder = record_of(s).server.folder;
    if (path.whole || !folder) return settings_file_path(path);
    return path_beside(*folder, widen(path.text));
}

}  // namespace

std::optional<std::wstring> slot_config_file(const slot& s, const config_file& file) {
    const std::optional<server_path> saved = saved_folder_path(slot_user_dir(s));
    if (file.in_saved_folder && !saved) return std::nullopt;
    return in_server_folder(s, layer_file_path(file, saved));
}

std::optional<std::wstring> slot_saved_folder(const slot& s) {
    const std::optional<server_path> saved = server_saved_folder(slot_user_dir(s));
    if (!saved) return std::nullopt;
    return in_server_folder(s, *saved);
}

namespace {

bool is_tool_folders_server(const slot& s, const std::string& user_dir) {
    return same_server({run_directory(), user_dir}, {slot_server_folder(s), slot_user_dir(s)});
}

}  // namespace

void confirm_deploy_before_start(const slot& s) {
    const std::optional<std::string> user_dir = user_dir_to_confirm();
    if (user_dir && is_tool_folders_server(s, *user_dir)) rewrite_undone_deploy();
}

bool server_of_folder_runs(const std::string& user_dir) {
    for (const slot& s : slot_table)
        if (slot_started(s) && is_tool_folders_server(s, user_dir) &&
            slot_server_running(s) == true)
            return true;
    return false;
}
