// Commands sent to the server through its RCON, on a worker thread: a server that
// never answers must not hold the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/background_work.h"

struct rcon_outcome {
    bool delivered = false;
    std::string failure;            // why not, in the log's words
    bool password_refused = false;  // the server said the password is wrong
};

using rcon_work = background_work<rcon_outcome>;

// Connects to 127.0.0.1 at the port, authenticates once with the password and
// sends the commands in order on that one connection, all within five seconds.
// With answers_awaited each command's answer is read before the next is sent;
// without, a command is delivered once it is sent: "shutdown" may end the server
// before it answers, and a stop that was accepted must not be taken for a failure.
std::shared_ptr<rcon_work> start_rcon_commands(int port, const std::string& password,
                                               std::vector<std::string> commands, bool answers_awaited);

// The same exchange on the calling thread, for a worker that is one already.
rcon_outcome exchange_rcon_commands(int port, const std::string& password, const std::vector<std::string>& commands,
                                    bool answers_awaited);
