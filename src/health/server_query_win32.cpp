// A2S_INFO over a non-blocking UDP socket, each request's wait bounded; where it
// got no answer, an RCON login: the RCON exchange with no commands.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "base/sockets_win32.h"
#include "health/a2s_query.h"
#include "health/server_query.h"
#include "restarts/rcon_exchange.h"

// What a slot's asks keep between them, touched only on its thread: the socket,
// connected to the server's query port, and the challenge the server gave last,
// sent with the next request (a server keeps one for a while). An ask is then one
// datagram each way, where a new socket and a challenge round would take several
// calls more: under Wine each is a round trip to the wineserver.
struct a2s_session {
    std::string address;
    int port = 0;
    socket_owner udp;
    std::string challenge;

    bool connect_to(const std::string& to_address, int to_port) {
        if (udp.handle != INVALID_SOCKET && address == to_address && port == to_port) return true;
        forget();
        start_winsock();
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<u_short>(to_port));
        if (inet_pton(AF_INET, to_address.c_str(), &server.sin_addr) != 1) return false;
        udp.handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (udp.handle == INVALID_SOCKET) return false;
        u_long non_blocking = 1;
        ioctlsocket(udp.handle, FIONBIO, &non_blocking);
        // Connected: only the server's datagrams are received.
        if (connect(udp.handle, reinterpret_cast<const sockaddr*>(&server), sizeof server) == SOCKET_ERROR)
            return forget(), false;
        address = to_address;
        port = to_port;
        return true;
    }
    // After a failed ask: the next starts afresh.
    void forget() {
        if (udp.handle != INVALID_SOCKET) closesocket(udp.handle);
        udp.handle = INVALID_SOCKET;
        challenge.clear();
    }
};

namespace {

constexpr ULONGLONG answer_within_ms = 3000;  // for each request
constexpr std::size_t datagram_at_most = 4096;  // the info is at most 1400 bytes

bool readable(SOCKET socket, ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    fd_set wanted;
    FD_ZERO(&wanted);
    FD_SET(socket, &wanted);
    const ULONGLONG left = deadline - now;
    timeval timeout{static_cast<long>(left / 1000), static_cast<long>(left % 1000 * 1000)};
    return select(0, &wanted, nullptr, nullptr, &timeout) > 0;
}

bool send_datagram(SOCKET socket, const std::string& bytes) {
    return send(socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

// Not answered when nothing that counts came: silence, a refused port (the
// system reports it as a failed receive), or a challenge too many.
server_answer ask_a2s(a2s_session& session, const std::string& address, int port) {
    if (!session.connect_to(address, port)) return {};
    const SOCKET udp = session.udp.handle;
    // A reply that came after the last ask's wait is no answer to this one.
    char datagram[datagram_at_most];
    while (recv(udp, datagram, sizeof datagram, 0) != SOCKET_ERROR) {}

    if (!send_datagram(udp, a2s_info_request(session.challenge))) return session.forget(), server_answer{};
    int requests_sent = 1;
    ULONGLONG deadline = GetTickCount64() + answer_within_ms;
    for (;;) {
        if (!readable(udp, deadline)) return session.forget(), server_answer{};
        const int count = recv(udp, datagram, sizeof datagram, 0);
        if (count == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return session.forget(), server_answer{};
        }
        const a2s_answer answer = read_a2s_answer({datagram, static_cast<std::size_t>(count)});
        if (answer.kind == a2s_kind::challenge) session.challenge = answer.challenge;
        const a2s_step step = next_a2s_step(answer, requests_sent);
        switch (step.next) {
        case a2s_next::served:
            if (!step.info) return {true, std::nullopt};  // split: served, without the count
            return {true, player_count{step.info->players, step.info->max_players}};
        case a2s_next::no_answer: return session.forget(), server_answer{};
        case a2s_next::send:
            if (!send_datagram(udp, step.request)) return session.forget(), server_answer{};
            ++requests_sent;
            deadline = GetTickCount64() + answer_within_ms;
            break;
        case a2s_next::wait_more: break;
        }
    }
}

}  // namespace

std::shared_ptr<server_query_work> server_asker::ask(std::string address, int query_port,
                                                     std::optional<rcon_login> rcon) {
    if (!session_) session_ = std::make_shared<a2s_session>();
    return server_query_work::start_on(
        thread_, [session = session_, address = std::move(address), query_port, rcon = std::move(rcon)] {
            server_answer answer = ask_a2s(*session, address, query_port);
            // RCON only where A2S was silent: the server bans 127.0.0.1 after too
            // many logins, and its admins' tools log in too. A refused password is an
            // answer as well: the server is up and reading.
            if (answer.a2s_answered || !rcon) return answer;
            const rcon_outcome login = exchange_rcon_commands(rcon->port, rcon->password, {}, false);
            answer.rcon_answered = login.delivered || login.password_refused;
            return answer;
        },
        [](const std::string&) { return server_answer{}; });
}
