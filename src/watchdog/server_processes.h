// The running processes of a watched name, opened so that a slot can tell its own
// server from the others (see server_identity.h), and the handle of the one it
// found, which later ticks ask instead of listing every process again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "watchdog/run_program.h"
#include "watchdog/server_identity.h"

// A process kept open; null while none is held.
struct held_process {
    void* handle = nullptr;
};

// Whether the held process still runs; false when none is held.
bool still_runs(const held_process& process);

// The held process's id; 0 when none is held.
unsigned long id_of(const held_process& process);

// How the held process ended, once still_runs has found it ended: its exit code,
// and how long ago; nothing when none is held.
struct process_end {
    unsigned long exit_code = 0;
    std::uint64_t ms_ago = 0;
};
std::optional<process_end> end_of(const held_process& process);
void let_go(held_process& process);

struct watched_process {
    unsigned long id = 0;
    held_process handle;  // null when it could not be opened
    process_facts facts;
};

// The ids of the processes the job holds now; empty when it records none.
std::vector<unsigned long> recorded_process_ids(const restart_job& job);

// Every running process of the name (letter case folded) with what can be read of
// it; in_last_restart says whether the job holds it; the identity of its install
// folder only where its path does not lie in the wanted folder. Each handle is the
// caller's to let go. Nothing when the list cannot be had.
std::optional<std::vector<watched_process>> watched_processes(std::string_view name, const restart_job& last_restart,
                                                             const slot_server& wanted);

// A folder as server_folder_in_batch gives it (widened), whole: relative ones in the
// base folder (the tool's), dots resolved, short names made long where it exists.
std::wstring whole_folder(std::wstring_view base_folder, std::wstring_view folder);
