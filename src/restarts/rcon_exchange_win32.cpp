// The RCON exchange over a non-blocking socket, every wait bounded by one
// deadline five seconds after the start. The worker reads no object that the
// tool's exit destroys: its texts are literals, its settings its own copies.
#include <winsock2.h>
#include <ws2tcpip.h>


#include "base/clock.h"
#include "base/sockets_win32.h"
#include "restarts/rcon.h"
#include "restarts/rcon_exchange.h"

namespace {

constexpr std::uint64_t answer_within_ms = 5000;
constexpr std::int32_t auth_id = 1, command_id = 2;
constexpr const char* no_answer = "5秒内无应答";
constexpr const char* closed = "连接被服务端关闭";

// Waits until the socket can be read (or written), or the deadline passes.
bool ready(SOCKET socket, bool to_write, std::uint64_t deadline) {
    const std::uint64_t now = steady_ms();
    if (now >= deadline) return false;
    fd_set wanted, failed;
    FD_ZERO(&wanted);
    FD_ZERO(&failed);
    FD_SET(socket, &wanted);
    FD_SET(socket, &failed);
    const std::uint64_t left = deadline - now;
    timeval timeout{static_cast<long>(left / 1000), static_cast<long>(left % 1000 * 1000)};
    const int count = select(0, to_write ? nullptr : &wanted, to_write ? &wanted : nullptr, &failed, &timeout);
    return count > 0 && FD_ISSET(socket, &wanted);
}

bool send_all(SOCKET socket, const std::string& bytes, std::uint64_t deadline) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        if (!ready(socket, true, deadline)) return false;
        const int count = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// The next packet: nothing, with the reason, when the server closed the
// connection, sent what is no RCON, or said nothing in time.
std::optional<rcon_packet> next_packet(SOCKET socket, std::string& received, std::uint64_t deadline,
                                       std::string& failure) {
    for (;;) {
        rcon_packet packet;
        const rcon_read read = take_rcon_packet(received, packet);
        if (read == rcon_read::packet) return packet;
        if (read == rcon_read::malformed) {
            failure = no_answer;
            return std::nullopt;
        }
        if (!ready(socket, false, deadline)) {
            failure = no_answer;
            return std::nullopt;
        }
        char chunk[4096];
        const int count = recv(socket, chunk, sizeof chunk, 0);
        if (count == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (count <= 0) {
            failure = closed;
            return std::nullopt;
        }
        received.append(chunk, static_cast<std::size_t>(count));
    }
}

rcon_outcome exchange(int port, const std::string& password, const std::vector<std::string>& commands,
                      bool answers_awaited) {
    start_winsock();
    const std::uint64_t deadline = steady_ms() + answer_within_ms;
    const rcon_outcome cannot_connect{false, "无法连接127.0.0.1:" + std::to_string(port)};
    socket_owner connection{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
    if (connection.handle == INVALID_SOCKET) return cannot_connect;
    u_long non_blocking = 1;
    ioctlsocket(connection.handle, FIONBIO, &non_blocking);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(connection.handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        return cannot_connect;
    if (!ready(connection.handle, true, deadline)) return cannot_connect;

    std::string received, failure;
    if (!send_all(connection.handle, rcon_bytes({auth_id, rcon_type::auth, password}), deadline))
        return {false, closed};
    for (;;) {  // an empty response packet may come first
        const auto packet = next_packet(connection.handle, received, deadline, failure);
        if (!packet) return {false, failure};
        if (packet->type != rcon_type::auth_response) continue;
        if (packet->id == -1) return {false, "密码错误", true};
        break;
    }
    // The server may reuse the authentication's id in its answers: each command's
    // answer is the next packet of the response type.
    for (const std::string& command : commands) {
        if (!send_all(connection.handle, rcon_bytes({command_id, rcon_type::command, command}), deadline))
            return {false, closed};
        if (!answers_awaited) continue;
        for (;;) {
            const auto packet = next_packet(connection.handle, received, deadline, failure);
            if (!packet) return {false, failure};
            if (packet->type == rcon_type::response) break;
        }
    }
    return {true, ""};
}

}  // namespace

rcon_outcome exchange_rcon_commands(int port, const std::string& password, const std::vector<std::string>& commands,
                                    bool answers_awaited) {
    return exchange(port, password, commands, answers_awaited);
}

std::shared_ptr<rcon_work> start_rcon_commands(int port, const std::string& password,
                                               std::vector<std::string> commands, bool answers_awaited) {
    return rcon_work::start(
        [port, password, commands = std::move(commands), answers_awaited] {
            return exchange(port, password, commands, answers_awaited);
        },
        [](std::string why) { return rcon_outcome{false, std::move(why)}; });
}
