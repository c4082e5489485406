// Stopping a slot's server for a planned restart: as an operator would from the
// server's console, with Ctrl+C, which the game server takes as a clean shutdown
// that saves the world; by force only when that cannot be asked or the grace is
// over. Always one process by its id, never every process of a name.
#pragma once

// Raises Ctrl+C in the process's console; false when the console cannot be reached.
bool ask_to_end(unsigned long id);

// Ends the process; false when it cannot be ended (it is gone, or access is refused).
bool end_process(unsigned long id);

// How long the servers get to end after Ctrl+C: 120 seconds, or what the
// environment variable CONANDEPLOY_STOP_GRACE_SECONDS says (for tests).
int stop_grace_seconds();
