// A slot's own server among the processes of its name (see server_identity.h): read
// from the slot's batch file when it starts, and from what its last restart started
// once that runs. Where the slot cannot tell, it goes by the name alone, as a slot
// always did, and says so once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_map.h"
#include "watchdog/server_identity.h"
#include "watchdog/slot_table.h"

// What the slot's batch file says of its server, read as the slot starts.
slot_server server_in_batch_file(const slot& s);

// The refusal when another running slot of the same name watches that server.
std::optional<std::string> refusal_of_same_server(const slot& s, const slot_server& server);

// The slot, started now, watches that server; says so once when it cannot tell.
void watch_slot_server(const slot& s, const slot_server& server);

// Whether the slot's server runs: the process it last found, while that runs;
// otherwise a process of its name that is its own, or of which it cannot tell.
// Nothing when the process list cannot be had.
std::optional<bool> slot_server_running(const slot& s);

// The ids of the slot's server's processes, to ask to end; nothing when the list
// cannot be had. A slot that goes by the name takes every process of the name.
std::optional<std::vector<unsigned long>> slot_server_ids(const slot& s);

// The slot's server's folder, whole: the tool's where it is not known.
std::wstring slot_server_folder(const slot& s);

// The -userdir= of the slot's server: as the slot knows it, or else as its batch
// file gives it.
std::string slot_user_dir(const slot& s);

// A configuration file of the slot's server, in its folder and its -userdir='s Saved
// folder (beside the tool where the folder is not known); nothing for a Saved file
// when the -userdir= cannot be known.
std::optional<std::wstring> slot_config_file(const slot& s, const config_file& file);

// The Saved folder of the slot's server (its world), whole; nothing when its
// -userdir= cannot be known.
std::optional<std::wstring> slot_saved_folder(const slot& s);

// Just before the slot starts its server: a deploy made while that server ran is
// written again where the server's stop undid it (see deploy_undone.h).
void confirm_deploy_before_start(const slot& s);

// Whether a started slot's server is the one of the tool's own folder with that
// -userdir=, and runs.
bool server_of_folder_runs(const std::string& user_dir);
