// Stopping the servers a slot watches, for a planned restart: as an operator
// would from the server's console, with Ctrl+C, which the game server takes as a
// clean shutdown that saves the world; by force only when that cannot be asked or
// the grace is over.
#pragma once

#include <string_view>

// Asks every process of the name to end with Ctrl+C in its console; one whose
// console cannot be reached is ended at once.
void ask_processes_to_end(std::string_view name);

// Ends every process of the name.
void end_processes(std::string_view name);

// How long the servers get to end after Ctrl+C: 120 seconds, or what the
// environment variable CONANDEPLOY_STOP_GRACE_SECONDS says (for tests).
int stop_grace_seconds();
