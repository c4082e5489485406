// How the tool creates the processes it starts (the start button's batch file, a
// slot's restarts): always at normal priority, whatever the tool's own. A logon
// task runs the tool below normal, and a process created without a priority class
// would inherit that: cmd, the bootstrap and the game server would all run below
// normal, and lag whenever anything else wants the CPU. The values are the
// platform's own creation flags.
#pragma once

#include <cstdint>

namespace creation_flag {
inline constexpr std::uint32_t suspended = 0x00000004;            // CREATE_SUSPENDED
inline constexpr std::uint32_t normal_priority = 0x00000020;      // NORMAL_PRIORITY_CLASS
inline constexpr std::uint32_t breakaway_from_job = 0x01000000;   // CREATE_BREAKAWAY_FROM_JOB
}  // namespace creation_flag

// suspended: to be put into a job before it runs; breakaway: out of the tool's own
// job (a scheduled task's), so that it outlives the task.
constexpr std::uint32_t creation_flags(bool suspended, bool breakaway) {
    return creation_flag::normal_priority | (suspended ? creation_flag::suspended : 0) |
           (breakaway ? creation_flag::breakaway_from_job : 0);
}
