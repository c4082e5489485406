/*
 * Tracks which running process is a slot's own server and where that server's files lie. The
 * slot's record holds what it knows of its server, first from the batch file, then from a process
 * its last restart started. find_slot_processes lists the processes of the slot's name, judges
 * each with owner_of and look_at, and keeps the first own one's handle in record.found.
 * slot_server_running asks that handle first and lists again only once it has ended, which lets
 * held_server answer without a list. The server_files functions place configuration and Saved
 * paths by the known folder and -userdir=.
 */
#include "watchdog/slot_server.h"

#include <algorithm>

#include "base/controls.h"
#include "base/folder_identity_win32.h"
#include "base/log.h"
#include "base/run_directory.h"
#include "base/whole_file.h"
#include "base/wide_text_win32.h"
#include "settings/deploy_settings.h"
#include "settings/launch_switches.h"
#include "settings/profile_file.h"
#include "watchdog/process_name.h"
#include "watchdog/processes.h"
#include "watchdog/run_program.h"
#include "watchdog/server_processes.h"
#include "watchdog/slot_record.h"

namespace {

void say_watched_by_name(const slot& s) {
    slot_record& record = record_of(s);
    // Said once per record; forget_record resets the flag, so a slot started again says it again.
    if (record.by_name_said) return;
    record.by_name_said = true;
    append_log_line(std::string(s.process_word) + "无法确定服务端所在文件夹,按进程名称检测 ");
}

// A process the last restart started teaches the slot where its server lies, from
// then on.
void learn_from(slot_record& record, const process_facts& process) {
    // Only a process of the last restart whose path and -userdir= were both read can teach;
    // otherwise the record stays as it was.
    if (!process.in_last_restart || !process.executable || !process.user_dir) return;
    const std::wstring& file = *process.executable;
    const std::size_t last = file.find_last_of(L"\\/");
    if (last == std::wstring::npos) return;
    // server_root_of turns a Shipping exe's Binaries\Win64 folder into the install root, so
    // D:\S\ConanSandbox\Binaries\Win64 gives D:\S, the same form a batch file's folder takes.
    const std::wstring folder = server_root_of(std::wstring_view(file).substr(0, last));
    record.server = {folder, process.user_dir, folder_identity(folder)};
}

struct found_processes {
    std::vector<unsigned long> own;  // the slot's, and those it cannot tell where it goes by name
    bool cannot_tell = false;
};

// The processes of the slot's name, sorted by whose they are (see look_at); keeps
// the handle of the first of its own. own_just_ended: the slot held its server's
// process until now.
std::optional<found_processes> find_slot_processes(const slot& s, bool own_just_ended = false) {
    slot_record& record = record_of(s);
    const std::string name = read_text(s.process_list);
    // With neither a known server nor a job from the last restart there is nothing to judge by, so
    // every process of the name counts as the slot's and cannot_tell stays false.
    if (!record.server.known() && !record.last_restart.handle) {
        // By name alone, as ever: nothing to open.
        std::optional<std::vector<unsigned long>> ids = process_ids_named(name);
        if (!ids) return std::nullopt;
        return found_processes{std::move(*ids)};
    }
    std::optional<std::vector<watched_process>> processes = watched_processes(name, record.last_restart, record.server);
    if (!processes) return std::nullopt;
    // What the last restart started first: what it teaches the slot judges the others.
    for (const watched_process& process : *processes)
        if (owner_of(record.server, process.facts) == server_owner::slot && !record.found.handle)
            learn_from(record, process.facts);
    // Judged again after learning, so every process is weighed against what the restart taught.
    std::vector<judged_process> judged;
    for (watched_process& process : *processes) {
        judged.push_back({process.id, owner_of(record.server, process.facts), !process.facts.unreadable.empty()});
        // The swap hands the first own process's handle to record.found and leaves a null handle
        // in its place, which the let_go below passes over.
        if (judged.back().owner == server_owner::slot && !record.found.handle) std::swap(record.found, process.handle);
    }
    // record.others_unreadable carries those set aside at earlier looks, so they stay aside.
    const slot_look look = look_at(judged, record.server.known(), own_just_ended, record.others_unreadable);
    // Each newly set-aside process is logged with why it could not be read and remembered in the
    // record.
    for (const unsigned long id : look.set_aside) {
        const auto process = std::ranges::find(*processes, id, &watched_process::id);
        append_log_line(std::string(s.process_word) + "同名进程(进程号 " + std::to_string(id) + ")无法读取(" +
                        process->facts.unreadable + "),它与本服务端同时运行,不视为本服务端 ");
        record.others_unreadable.push_back(id);
    }
    // Every handle still here is closed; only the one swapped into record.found stays open.
    for (watched_process& process : *processes) let_go(process.handle);
    return found_processes{look.own, look.cannot_tell};
}

}  // namespace

slot_server server_in_batch_file(const slot& s) {
    const std::string batch = read_batch_file(s.batch_file);
    const std::optional<std::string> folder =
        server_folder_in_batch(batch, read_text(s.process_list), drive_letter_of(run_directory()));
    // Without a folder the -userdir= is still read, but the server is not known(), so the slot
    // goes by the name.
    if (!folder) return {std::nullopt, known_user_dir(batch), std::nullopt};
    // A relative folder such as .\srv is made whole against the tool's folder before its volume
    // identity is taken.
    const std::wstring whole = whole_folder(run_directory(), widen(*folder));
    return {whole, known_user_dir(batch), folder_identity(whole)};
}

void watch_slot_server(const slot& s, const slot_server& server) {
    record_of(s).server = server;
    if (!server.known()) say_watched_by_name(s);
}

std::optional<bool> slot_server_running(const slot& s) {
    slot_record& record = record_of(s);
    // A held handle that has ended means the slot's own server just stopped: its exit is read
    // before the handle is let go, and the look is told so through own_just_ended.
    if (still_runs(record.found)) return true;
    const bool own_just_ended = record.found.handle != nullptr;
    if (own_just_ended) record.ended = end_of(record.found);
    let_go(record.found);
    const std::optional<found_processes> found = find_slot_processes(s, own_just_ended);
    if (!found) return std::nullopt;
    if (!found->own.empty()) return true;
    if (!found->cannot_tell) return false;
    say_watched_by_name(s);  // a process it cannot open might be its own
    return true;
}

std::optional<unsigned long> held_server(const slot& s) {
    const held_process& found = record_of(s).found;
    if (!still_runs(found)) return std::nullopt;
    return id_of(found);
}

bool slot_server_or_restart_runs(const slot& s) {
    // A missing list from slot_server_running is not false, so it counts as running; the restart
    // job counts only when recorded_running says true.
    return slot_server_running(s) != false || recorded_running(record_of(s).last_restart) == true;
}

std::optional<std::vector<unsigned long>> slot_server_ids(const slot& s) {
    // Takes a fresh list each call and, like slot_server_running, may learn from a process and
    // hold its handle.
    std::optional<found_processes> found = find_slot_processes(s);
    if (!found) return std::nullopt;
    return std::move(found->own);
}

std::wstring slot_server_folder(const slot& s) {
    const std::optional<std::wstring>& folder = record_of(s).server.folder;
    return folder ? *folder : run_directory();
}

server_files slot_server_files(const slot& s) {
    const slot_server& known = record_of(s).server;
    std::string batch = read_batch_file(s.batch_file);
    // The known -userdir= wins; otherwise user_dir_of reads it from the batch file.
    std::string user_dir = known.user_dir ? *known.user_dir : user_dir_of(batch);
    return {slot_server_folder(s), std::move(user_dir), std::move(batch)};
}

std::optional<std::wstring> config_file_of(const server_files& server, const config_file& file) {
    const std::optional<server_path> saved = saved_folder_path(server.user_dir);
    // A file in the Saved folder needs the -userdir= to place it; one in the server folder is
    // placed without it.
    if (file.in_saved_folder && !saved) return std::nullopt;
    return settings_file_path_in(server.folder, layer_file_path(file, saved));
}

std::optional<std::wstring> saved_folder_of(const server_files& server) {
    const std::optional<server_path> saved = server_saved_folder(server.user_dir);
    if (!saved) return std::nullopt;
    return settings_file_path_in(server.folder, *saved);
}

bool serves_tool_folder(const slot& s, const std::string& user_dir) {
    const server_files server = slot_server_files(s);
    // Identities left empty, so the two are compared by folder and -userdir= alone.
    return same_server({run_directory(), user_dir, std::nullopt}, {server.folder, server.user_dir, std::nullopt});
}

void confirm_deploy_before_start(const slot& s) {
    const std::optional<std::string> user_dir = user_dir_to_confirm();
    // The undone deploy is written again only when a -userdir= awaits confirming and this slot
    // serves the tool's own folder with it.
    if (user_dir && serves_tool_folder(s, *user_dir)) rewrite_undone_deploy();
}
