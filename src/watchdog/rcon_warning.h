// One in-game warning sent through the server's RCON, on a worker thread: a
// server that never answers must not hold the window. The window's thread looks
// at the outcome at its schedule ticks.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct rcon_warning_work;

struct rcon_warning_outcome {
    bool delivered = false;
    std::string failure;  // why not, in the log's words
};

// Connects to 127.0.0.1 at the port, authenticates with the password, sends
// "broadcast" with the warning for the minutes, reads the answer and closes; all
// within five seconds.
std::shared_ptr<rcon_warning_work> start_rcon_warning(int port, const std::string& password, int minutes);

// The outcome once the worker is done; nothing while it talks to the server.
std::optional<rcon_warning_outcome> rcon_warning_result(const rcon_warning_work& work);
