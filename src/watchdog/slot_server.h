// A slot's own server among the processes of its name (see server_identity.h): read
// from the slot's batch file when it starts, and from what its last restart started
// once that runs. Where the slot cannot tell, it goes by the name alone, as a slot
// always did, and says so once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_layers.h"
#include "watchdog/server_identity.h"
#include "watchdog/slot_table.h"

// What the slot's batch file says of its server, read as the slot starts.
slot_server server_in_batch_file(const slot& s);

// The slot, started now, watches that server; says so once when it cannot tell.
void watch_slot_server(const slot& s, const slot_server& server);

// Whether the slot's server runs: the process it last found, while that runs;
// otherwise a process of its name that is its own, or of which it cannot tell.
// Nothing when the process list cannot be had.
std::optional<bool> slot_server_running(const slot& s);

// The id of the slot's own server's process, found and held, while it runs;
// nothing while the slot holds none (it goes by the name, or its server is down).
// Asks no process list: cheap enough for every second.
std::optional<unsigned long> held_server(const slot& s);

// Whether anything of the slot's server still runs: its own processes, and while
// the slot holds back, what its last restart started. A list that cannot be had
// counts as running: nothing is copied or started on a guess.
bool slot_server_or_restart_runs(const slot& s);

// The ids of the slot's server's processes, to ask to end; nothing when the list
// cannot be had. A slot that goes by the name takes every process of the name.
std::optional<std::vector<unsigned long>> slot_server_ids(const slot& s);

// The slot's server's folder, whole: the tool's where it is not known. Its install.
std::wstring slot_server_folder(const slot& s);

// Where the slot's server's files lie, in one answer, taken once for each step
// that needs them.
struct server_files {
    std::wstring folder;     // whole: the tool's where the slot cannot know it
    std::string user_dir;    // -userdir=: as the slot knows it, else as its batch file gives it
    std::string batch_file;  // the slot's batch file, for the server's switches
};

server_files slot_server_files(const slot& s);

// A configuration file of the server, in its folder or its Saved folder; nothing for
// a Saved file when the -userdir= cannot be known (it holds a %).
std::optional<std::wstring> config_file_of(const server_files& server, const config_file& file);

// The server's Saved folder (its world), whole; nothing when its -userdir= cannot
// be known.
std::optional<std::wstring> saved_folder_of(const server_files& server);

// Just before the slot starts its server: a deploy made while that server ran is
// written again where the server's stop undid it (see deploy_undone.h).
void confirm_deploy_before_start(const slot& s);

// Whether the slot's server is the one of the tool's own folder with that -userdir=.
bool serves_tool_folder(const slot& s, const std::string& user_dir);
