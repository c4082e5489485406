// Asking a server whether it serves, as the slots will on their worker: the console
// stand-in answers A2S_INFO at its -QueryPort= (a challenge first) until a file
// beside it silences it; the RCON stand-in answers logins. Every ask must end
// within its rounds' waits, whatever the server does.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "driver.h"
#include "health/server_query.h"
#include "loopback_listener.h"
#include "rcon_stand_in.h"

// The tool's clock, which the RCON login reads; the driver links no tool.
std::uint64_t steady_ms() { return GetTickCount64(); }

namespace e2e {
namespace {

constexpr DWORD ask_bound_ms = 15000;   // far beyond any ask's waits: a hang is a fault
constexpr ULONGLONG rounds_ms = 10000;  // three rounds of 3 s, and some slack

struct timed_answer {
    server_answer answer;
    ULONGLONG took_ms = 0;
};

// One asker for every ask, as a slot has: each ask must end for the next to run,
// and none may take another's socket or challenge for its own.
server_asker asker;

std::optional<timed_answer> ask(int query_port, std::optional<rcon_login> rcon = {}) {
    const ULONGLONG start = GetTickCount64();
    const auto work = asker.ask("127.0.0.1", query_port, std::move(rcon));
    std::optional<server_answer> answer;
    if (!wait_until([&] { return (answer = work->result()).has_value(); }, ask_bound_ms)) return std::nullopt;
    return timed_answer{*answer, GetTickCount64() - start};
}

// The console stand-in in a folder of its own, answering at the port; ended by its ID.
class query_stand_in {
public:
    explicit query_stand_in(int port) : port_(port) {
        const path exe = folder_.root() / unique_server_name();
        std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), exe);
        std::wstring command_line = L"\"" + exe.wstring() + L"\" -log -QueryPort=" + std::to_wstring(port);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        for (int attempt = 0; attempt < 3 && !started_.hProcess; ++attempt) {  // error 1359 under load
            if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                nullptr, folder_.root().c_str(), &startup, &started_))
                Sleep(500);
        }
    }
    ~query_stand_in() {
        if (!started_.hProcess) return;
        end_process(started_.dwProcessId);
        CloseHandle(started_.hThread);
        CloseHandle(started_.hProcess);
    }
    query_stand_in(const query_stand_in&) = delete;
    query_stand_in& operator=(const query_stand_in&) = delete;

    bool running() const { return started_.hProcess && WaitForSingleObject(started_.hProcess, 0) == WAIT_TIMEOUT; }
    path silence_file() const { return folder_.root() / L"silent.txt"; }
    // Once it answers: a process just started may not have bound its port yet.
    bool answering() const {
        return wait_until([&] {
            const auto answered = ask(port_);
            return answered && answered->answer.a2s_answered;
        });
    }

private:
    int port_;
    temp_folder folder_{L"query"};
    PROCESS_INFORMATION started_{};
};

// A UDP port on 127.0.0.1 taken and never read: a server that has hung.
class silent_port {
public:
    silent_port() : socket_(loopback_socket(SOCK_DGRAM, port_)) {}
    ~silent_port() { closesocket(socket_); }
    silent_port(const silent_port&) = delete;
    silent_port& operator=(const silent_port&) = delete;
    int port() const { return port_; }

private:
    int port_ = 0;  // declared before the socket, whose making sets it
    SOCKET socket_;
};

// The stand-in's reply after its challenge gives the count; silenced, it is no
// answer within one request's wait, and it answers again once the file is gone.
TEST(ServerQuery, A2SAnswersWithTheCountAndNotWhileSilent) {
    const int port = 27000 + static_cast<int>(GetCurrentProcessId() % 1000);
    query_stand_in server(port);
    ASSERT_TRUE(server.answering()) << "the stand-in never answered at port " << port;

    const auto served = ask(port);
    ASSERT_TRUE(served);
    EXPECT_TRUE(served->answer.a2s_answered);
    ASSERT_TRUE(served->answer.players);
    EXPECT_EQ(served->answer.players->players, 3);
    EXPECT_EQ(served->answer.players->max_players, 40);
    EXPECT_FALSE(served->answer.rcon_answered);
    EXPECT_LT(served->took_ms, 3000u);
    std::printf("answered in %llu ms\n", served->took_ms);
    // Asked again on the same socket with the challenge it gave: one datagram each way.
    const auto again = ask(port);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->answer.a2s_answered);
    EXPECT_TRUE(again->answer.players);

    write_file(server.silence_file(), "");
    const auto silent = ask(port);
    ASSERT_TRUE(silent) << "the ask to a silent server did not end";
    EXPECT_FALSE(silent->answer.a2s_answered);
    EXPECT_FALSE(silent->answer.players);
    EXPECT_GE(silent->took_ms, 2900u);  // the whole wait: a silent server sends no error
    EXPECT_LE(silent->took_ms, rounds_ms);
    std::printf("silent: no answer after %llu ms\n", silent->took_ms);
    EXPECT_TRUE(server.running());

    std::filesystem::remove(server.silence_file());
    EXPECT_TRUE(server.answering());
}

TEST(ServerQuery, NothingListeningIsNoAnswer) {
    const auto answered = ask(unused_port());
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answered->answer.a2s_answered);
    EXPECT_LE(answered->took_ms, rounds_ms);
    std::printf("nothing listening: no answer after %llu ms\n", answered->took_ms);
}

// Any authentication answer shows a server that reads its RCON, asked where A2S
// got no answer (here a port that never answers): the two waits one after the
// other, 3 s and at most 5 s.
TEST(ServerQuery, AnyRconLoginAnswerCounts) {
    struct row {
        const char* what;
        bool listening;
        rcon_manner manner;
        const char* password;
        bool answered;
    };
    constexpr row rows[] = {
        {"logged in", true, rcon_manner::answers, "secret", true},
        {"password refused", true, rcon_manner::answers, "wrong", true},
        {"connected but never answers", true, rcon_manner::never_answers, "secret", false},
        {"nothing listens", false, rcon_manner::answers, "secret", false},
    };
    const silent_port hung;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        rcon_stand_in rcon("secret", r.manner);
        const int rcon_port = r.listening ? rcon.port() : unused_port();
        const auto answered = ask(hung.port(), rcon_login{rcon_port, r.password});
        ASSERT_TRUE(answered) << "the ask did not end";
        EXPECT_EQ(answered->answer.rcon_answered, r.answered);
        EXPECT_FALSE(answered->answer.a2s_answered);
        EXPECT_LT(answered->took_ms, 9500u);  // 3 s, then at most 5 s
        std::printf("%s: %llu ms\n", r.what, answered->took_ms);
    }
}

}  // namespace
}  // namespace e2e
