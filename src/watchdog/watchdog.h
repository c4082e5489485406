// The start-server button, the process lists and the four monitor slots.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "watchdog/slot_table.h"

void start_server();                // 按钮2
void refresh_process_lists();       // any process list about to drop down
void monitor_tick(const slot& s);   // the slot's check at its timer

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

// Starts the batch file of that name beside the tool in a normal window, with the
// tool's folder as its current directory; false when it is missing or cannot be
// started.
bool run_program(std::string_view batch_file);

// Whether a process of the name runs now; nothing when the list cannot be had.
std::optional<bool> is_process_running(std::string_view name, bool case_sensitive);

// The ids of the running processes of the name (letter case folded); nothing when
// the list cannot be had.
std::optional<std::vector<unsigned long>> process_ids_named(std::string_view name);

// The executable names of all running processes, in the system's order;
// nothing when the list cannot be had.
std::optional<std::vector<std::string>> system_process_list();
