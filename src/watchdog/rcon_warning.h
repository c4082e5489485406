// One in-game warning sent through the server's RCON, on a worker thread: a
// server that never answers must not hold the window.
#pragma once

#include <memory>
#include <string>

#include "base/background_work.h"

struct rcon_warning_outcome {
    bool delivered = false;
    std::string failure;  // why not, in the log's words
};

using rcon_warning_work = background_work<rcon_warning_outcome>;

// Connects to 127.0.0.1 at the port, authenticates with the password, sends
// "broadcast" with the warning for the minutes, reads the answer and closes; all
// within five seconds.
std::shared_ptr<rcon_warning_work> start_rcon_warning(int port, const std::string& password, int minutes);
