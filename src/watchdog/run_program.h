// Running a batch file beside the tool, in a normal window with the tool's folder
// as its current directory, and recording what a slot's restart starts: a job
// object that every process the batch file starts joins, whatever ends in between.
// Parent process ids would not do: a server's parent may be a cmd or start.exe long
// gone. The job holds no process and does not end them when it closes, so servers
// outlive the tool.
#pragma once

#include <optional>
#include <string_view>

// False when the batch file is missing or cannot be started.
bool run_program(std::string_view batch_file);

struct restart_job {
    void* handle = nullptr;  // null while nothing is recorded
};

// Runs the batch file as run_program does and records in the job what it starts,
// in place of what the job held before. False when it cannot be started. A system
// that refuses the job (an older Windows whose own job around the tool allows no
// other) records nothing.
bool run_recorded(std::string_view batch_file, restart_job& job);

// Whether a process the job recorded still runs; nothing when it records none.
// Once all of them have ended, the job is let go.
std::optional<bool> recorded_running(restart_job& job);

void let_go(restart_job& job);
