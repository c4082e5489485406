// Sockets on 127.0.0.1 for the stand-ins of the servers the tool talks to (RCON,
// a webhook, a game server that has hung) and for the benchmarks' silent ports.
#pragma once

#include <winsock2.h>

#include <functional>
#include <thread>

namespace e2e {

// A socket of the type (SOCK_STREAM, SOCK_DGRAM) bound to 127.0.0.1 at the port
// given, or where it is 0 at one the system chooses, which the port is set to.
inline SOCKET loopback_socket(int type, int& port) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET bound = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return bound;
}

// A TCP socket at a port the system chooses.
inline SOCKET listening_socket(int& port) {
    port = 0;
    return loopback_socket(SOCK_STREAM, port);
}

// Serves the listener's connections one after another on a thread of its own,
// until the listener is closed (the stand-in's end).
inline std::thread serve_connections(SOCKET listener, std::function<void(SOCKET)> serve) {
    listen(listener, 4);
    return std::thread([listener, serve = std::move(serve)] {
        for (;;) {
            const SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;  // closed: the test is over
            serve(client);
            closesocket(client);
        }
    });
}

}  // namespace e2e
