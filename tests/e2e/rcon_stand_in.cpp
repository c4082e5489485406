/*
 * Stands in for a game server's RCON on a loopback port that the system chooses. The constructor
 * starts a thread that serves connections one at a time; each login and each command body is
 * recorded under a mutex, so that commands() and logins() can read them from the test's thread.
 * With never_answers, packets are read but none is answered; with closes_after_auth, the
 * connection ends after the login reply.
 */
#include <winsock2.h>

#include "rcon_stand_in.h"

#include "loopback_listener.h"
#include "restarts/rcon.h"

namespace e2e {

namespace {

void send_packet(SOCKET client, const rcon_packet& packet) {
    const std::string bytes = rcon_bytes(packet);
    send(client, bytes.data(), static_cast<int>(bytes.size()), 0);
}

}  // namespace

rcon_stand_in::rcon_stand_in(std::string password, rcon_manner manner)
    : password_(std::move(password)), manner_(manner), listener_(listening_socket(port_)) {
    thread_ = serve_connections(static_cast<SOCKET>(listener_), [this](SOCKET client) { serve(client); });
}

rcon_stand_in::~rcon_stand_in() {
    // Closing the listener makes accept fail, which ends the serving thread's loop so that join
    // can return.
    closesocket(static_cast<SOCKET>(listener_));
    thread_.join();
}

std::vector<std::string> rcon_stand_in::commands() const {
    const std::lock_guard lock(mutex_);
    return commands_;
}

int rcon_stand_in::logins() const {
    const std::lock_guard lock(mutex_);
    return logins_;
}

void rcon_stand_in::serve(std::uintptr_t client) {
    std::string received;
    for (;;) {
        rcon_packet packet;
        const rcon_read read = take_rcon_packet(received, packet);
        if (read == rcon_read::malformed) return;
        // An incomplete packet: read up to 4096 more bytes and parse again; a closed or failed
        // connection ends serving.
        if (read == rcon_read::need_more) {
            char chunk[4096];
            const int count = recv(static_cast<SOCKET>(client), chunk, sizeof chunk, 0);
            if (count <= 0) return;
            received.append(chunk, static_cast<std::size_t>(count));
            continue;
        }
        if (manner_ == rcon_manner::never_answers) continue;
        if (packet.type == rcon_type::auth) {
            {
                const std::lock_guard lock(mutex_);
                ++logins_;
            }
            // A refused password is answered with id -1.
            send_packet(static_cast<SOCKET>(client), {packet.body == password_ ? packet.id : -1, rcon_type::auth_response, ""});
            if (manner_ == rcon_manner::closes_after_auth) return;
        } else if (packet.type == rcon_type::command) {
            {
                const std::lock_guard lock(mutex_);
                commands_.push_back(packet.body);
            }
            send_packet(static_cast<SOCKET>(client), {packet.id, rcon_type::response, "Broadcasted"});
        }
    }
}

int unused_port() {
    int port = 0;
    // The port was free a moment ago and nothing listens there now.
    closesocket(listening_socket(port));
    return port;
}

}  // namespace e2e
