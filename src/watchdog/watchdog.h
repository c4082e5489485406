// The start-server button, the process lists and the four monitor slots.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "watchdog/restart_schedule.h"
#include "watchdog/slot_table.h"

void start_server();                // 按钮2
void refresh_process_lists();       // any process list about to drop down
void toggle_monitor(const slot& s); // the slot's button: a refusal shows in a box
void monitor_tick(const slot& s);   // the slot's timer

// Starts the stopped slot with the name and interval its lists show, as its button
// does; when it cannot, nothing changes and the refusal's text is returned.
std::optional<std::string> start_monitor(const slot& s);

// Stops the running slot, as its button does; during a planned restart, once the
// step under way is done.
void stop_monitor(const slot& s);

// Plans daily restarts for a slot that runs, as the command line asks; with
// backups > 0 the world is backed up at each, that many backups kept.
void plan_restarts(const slot& s, const std::vector<daily_time>& times, int backups);

// The slot's schedule clock, once a second: warnings, and the planned restart's steps.
void schedule_tick(const slot& s);

// The events table binds handlers without arguments: one of each per slot row.
template <std::size_t row>
void toggle_monitor_of() { toggle_monitor(slot_table[row]); }
template <std::size_t row>
void monitor_tick_of() { monitor_tick(slot_table[row]); }
template <std::size_t row>
void schedule_tick_of() { schedule_tick(slot_table[row]); }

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
