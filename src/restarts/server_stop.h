// Stopping a slot's server for a planned restart. The game server takes the first
// Ctrl+C in its console, or RCON's "shutdown", as a request to end cleanly and
// save its world; a second Ctrl+C, or one after an exit was already requested,
// ends it at once without saving. So a stop is asked once, and only by force is a
// process ended. Always one process by its id, never every process of a name.
#pragma once

#include <optional>
#include <vector>

// Raises Ctrl+C in the process's console: the ids of every process on that
// console, which all got it; nothing when the console cannot be reached.
std::optional<std::vector<unsigned long>> raise_ctrl_c(unsigned long id);

// Ends the process; false when it cannot be ended (it is gone, or access is refused).
bool end_process(unsigned long id);
