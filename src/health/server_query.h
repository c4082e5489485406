// Asks a running server whether it serves, on a worker thread: A2S_INFO at its
// query port and, where that got no answer and its RCON is enabled, an RCON login.
// A server that never answers holds nothing but the worker, for at most the three
// A2S rounds of three seconds each and the RCON login's five seconds.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/background_work.h"
#include "health/server_health.h"

struct rcon_login {
    int port = 25575;  // always on 127.0.0.1
    std::string password;
};

struct server_answer {
    bool a2s_answered = false;
    std::optional<player_count> players;  // A2S_INFO's count; nothing when its reply came split
    bool rcon_answered = false;           // any authentication answer, a refused password too
};

using server_query_work = background_work<server_answer>;

// A slot's asks, one at a time on a thread of its own that lasts (a silent server
// holds no other slot's ask), keeping their socket and the server's challenge
// from one ask to the next.
class server_asker {
public:
    // address: the IPv4 address the server listens on, as -MULTIHOME= gives it, or 127.0.0.1.
    std::shared_ptr<server_query_work> ask(std::string address, int query_port, std::optional<rcon_login> rcon);

private:
    work_thread thread_;
    std::shared_ptr<struct a2s_session> session_;  // the thread's alone
};
