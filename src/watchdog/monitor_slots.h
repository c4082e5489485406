// The four monitor slots: their checks, their starts and stops, and the crash
// restart through a slot's batch file.
#pragma once

#include <optional>
#include <string>

#include "watchdog/slot_table.h"

void monitor_tick(const slot& s);  // the slot's check at its timer

// /crashloop COUNT: after that many starts in a row whose server was gone within
// 5 minutes, a slot holds back before the next (see crash_loop.h).
void set_crash_loop(int count);

// The slot holds back a server that dies after each start, and waits.
bool holding_back(const slot& s);

// Starts the stopped slot with the name and interval its lists show; when it
// cannot, nothing changes and the refusal's text is returned.
std::optional<std::string> start_monitor(const slot& s);

// Whether the slot is started (its button offers to stop it).
bool slot_started(const slot& s);

// Stops the running slot: both its timers, its record started afresh.
void stop_monitor(const slot& s);

// Starts the slot's server through its batch file, recording what it starts; a
// deploy that the server's end undid is written again first. Says so when the
// batch file cannot run; whether it ran.
bool restart_server(const slot& s);

// Whether a started slot's server is the one of the tool's own folder with that
// -userdir=, and runs.
bool server_of_folder_runs(const std::string& user_dir);
