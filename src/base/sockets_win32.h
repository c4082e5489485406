// What the tool's two network clients (RCON, the A2S query) share: Winsock started
// once for the process, and a socket closed when its owner goes.
#pragma once

#include <winsock2.h>

// Starts Winsock the first time; thread-safe, as workers call it.
void start_winsock();

struct socket_owner {
    SOCKET handle = INVALID_SOCKET;
    ~socket_owner() {
        if (handle != INVALID_SOCKET) closesocket(handle);
    }
};
