// A UDP port and a TCP port on 127.0.0.1 that take every request and answer
// nothing, as a hung server does (or a web server that never answers); the asks
// that reach them are counted. A port of 0 is not opened.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../tests/e2e/loopback_listener.h"

class silent_ports {
public:
    silent_ports(int udp_port, int tcp_port) {
        if (udp_port) udp_ = e2e::loopback_socket(SOCK_DGRAM, udp_port);
        if (tcp_port) tcp_ = e2e::loopback_socket(SOCK_STREAM, tcp_port);
        if (tcp_port) listen(tcp_, 8);
        thread_ = std::thread([this] { take_requests(); });
    }
    ~silent_ports() {
        taking_ = false;
        thread_.join();
        for (SOCKET s : held_) closesocket(s);
        if (udp_ != INVALID_SOCKET) closesocket(udp_);
        if (tcp_ != INVALID_SOCKET) closesocket(tcp_);
    }
    silent_ports(const silent_ports&) = delete;
    silent_ports& operator=(const silent_ports&) = delete;

    int datagrams() const { return datagrams_; }
    int connections() const { return connections_; }

private:
    void take_requests() {
        while (taking_) {
            fd_set readable;
            FD_ZERO(&readable);
            if (udp_ != INVALID_SOCKET) FD_SET(udp_, &readable);
            if (tcp_ != INVALID_SOCKET) FD_SET(tcp_, &readable);
            for (SOCKET s : held_) FD_SET(s, &readable);
            timeval wait{0, 200000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
            char bytes[1500];
            if (udp_ != INVALID_SOCKET && FD_ISSET(udp_, &readable) && recv(udp_, bytes, sizeof bytes, 0) > 0) ++datagrams_;
            if (tcp_ != INVALID_SOCKET && FD_ISSET(tcp_, &readable)) {
                const SOCKET accepted = accept(tcp_, nullptr, nullptr);
                if (accepted != INVALID_SOCKET) held_.push_back(accepted), ++connections_;
            }
            for (SOCKET s : held_)  // what comes is read and left unanswered
                if (FD_ISSET(s, &readable)) recv(s, bytes, sizeof bytes, 0);
        }
    }

    SOCKET udp_ = INVALID_SOCKET, tcp_ = INVALID_SOCKET;
    std::vector<SOCKET> held_;  // at most a few: one connection each ask
    std::atomic<bool> taking_{true};
    std::atomic<int> datagrams_{0}, connections_{0};
    std::thread thread_;
};

