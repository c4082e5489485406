// The running processes, from the system's process snapshot.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a process of the name runs now; nothing when the list cannot be had.
std::optional<bool> is_process_running(std::string_view name, bool case_sensitive);

// The ids of the running processes of the name (letter case folded); nothing when
// the list cannot be had.
std::optional<std::vector<unsigned long>> process_ids_named(std::string_view name);

// The executable names of all running processes, in the system's order;
// nothing when the list cannot be had.
std::optional<std::vector<std::string>> system_process_list();
