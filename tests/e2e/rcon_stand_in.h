// A game server's RCON as this game's server speaks it, on 127.0.0.1 at a port of
// the system's choosing, in a thread of the test: no empty packet before the
// authentication answer, id -1 for a wrong password. It records every command and
// counts the logins.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

enum class rcon_manner { answers, closes_after_auth, never_answers };

class rcon_stand_in {
public:
    rcon_stand_in(std::string password, rcon_manner manner);
    ~rcon_stand_in();
    rcon_stand_in(const rcon_stand_in&) = delete;
    rcon_stand_in& operator=(const rcon_stand_in&) = delete;

    int port() const { return port_; }
    std::vector<std::string> commands() const;
    int logins() const;

private:
    void serve(std::uintptr_t client);

    std::string password_;
    rcon_manner manner_;
    int port_ = 0;             // declared before the listener, whose making sets it
    std::uintptr_t listener_;  // a SOCKET
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    int logins_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (one the system gave and took back).
int unused_port();

}  // namespace e2e
