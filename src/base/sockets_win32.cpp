/*
 * WSAStartup runs once, through a static initialised on the first call.
 */
#include "base/sockets_win32.h"

void start_winsock() {
    [[maybe_unused]] static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
}
