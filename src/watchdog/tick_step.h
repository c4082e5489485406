// What a slot's tick does. Watching by name alone cannot tell "my server died"
// from "my server runs under a name I do not watch" (a typo, or a batch file that
// starts it under another name), and would start one more server at every tick.
// So a slot also remembers what its last restart started, until the name is seen
// again, and meanwhile restarts only when none of that runs any more. Once the
// name has been seen, a helper that the batch file started beside the server
// holds nothing back: the next miss is a crash like any other.
#pragma once

#include <optional>

enum class tick_step {
    none,            // the name runs: the slot forgets its last restart
    restart,         // log the crash and run the batch file
    say_held_back,   // the last restart's program still runs: say so, once
    stay_held_back,  // ... and stay silent at the ticks after
};

// last_restart_running: whether a process that the slot's last restart started
// still runs; nothing when the slot remembers no restart. The caller asks for it
// only when the name is missing, so a tick that finds its process looks at
// nothing else.
constexpr tick_step next_tick_step(bool name_found, std::optional<bool> last_restart_running, bool held_back_said) {
    if (name_found) return tick_step::none;
    if (!last_restart_running.value_or(false)) return tick_step::restart;
    return held_back_said ? tick_step::stay_held_back : tick_step::say_held_back;
}
