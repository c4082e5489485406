// All that a slot keeps beside its controls, in one record per slot.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "watchdog/crash_loop.h"
#include "watchdog/run_program.h"
#include "watchdog/server_identity.h"
#include "watchdog/server_processes.h"
#include "watchdog/slot_table.h"

struct slot_record {
    restart_job last_restart;  // let go once the slot's server is seen again
    bool held_back_said = false;
    slot_server server;         // from the batch file, then from what the last restart started
    held_process found;         // the slot's server as last found
    bool by_name_said = false;  // that it cannot tell its server from others of the name
    // Processes of the name that could not be read and that ran beside the slot's own
    // server: not the slot's, whatever they are. Each said once.
    std::vector<unsigned long> others_unreadable;
    // How the slot's own server ended, seen by its held handle: its exit code is said
    // after the crash line, its time tells a quick start; forgotten at the next start.
    std::optional<process_end> ended;
    std::uint64_t seen_running_ms = 0;  // the last tick that found it running: its end where not known
    crash_loop_record crash_loop;
};

slot_record& record_of(const slot& s);

// The slot starts or stops: its record starts afresh, its handles let go.
void forget_record(const slot& s);
