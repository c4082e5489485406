// Stands in for a game server started with -log: a console program that ends
// cleanly on Ctrl+C, after appending "saved" to the file after --save-to, as the
// server saves its world on the way out; with --save-for SECONDS it first goes on
// writing that file (its time stamp, once a second) for so long, as a big world's
// save does. With --ignore-ctrl-c it takes no notice and runs until it is ended.
// Ends by itself after five minutes (--run-for SECONDS: after so long), so that one
// a test run left behind goes away.
// With -QueryPort=N it answers A2S_INFO on UDP 127.0.0.1:N as the server does once
// its world is loaded, a challenge first; while a file silent.txt lies beside it,
// it answers nothing and runs on, as a hung server does.
#include <winsock2.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

HANDLE ctrl_c_taken = nullptr;
int query_port = 0;

using namespace std::string_view_literals;
constexpr std::string_view info_request = "\xFF\xFF\xFF\xFF" "TSource Engine Query\0"sv;
constexpr std::string_view challenge_reply = "\xFF\xFF\xFF\xFF" "A" "\x5A\xC3\x01\x7E"sv;
constexpr std::string_view challenge = challenge_reply.substr(5);
// Protocol 17; name, map, folder, game; the app id's low 16 bits; players 3 of 40,
// no bots; then server type, environment, visibility, VAC and version, as sent.
constexpr std::string_view info_reply = "\xFF\xFF\xFF\xFF" "I\x11"
                                        "Stand-in\0ConanSandbox\0ConanSandbox\0Conan Exiles\0"
                                        "\x44\xBA\x03\x28\x00"
                                        "dw\x00\x00" "1.0\0"sv;

bool silenced() {
    wchar_t file[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, file, MAX_PATH);
    std::wstring beside(file, length);
    beside.replace(beside.rfind(L'\\') + 1, std::wstring::npos, L"silent.txt");
    return GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI answer_queries(void*) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(query_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(udp, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) return 1;
    for (;;) {
        char datagram[1500];
        sockaddr_in asker{};
        int asker_size = sizeof asker;
        const int count = recvfrom(udp, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&asker), &asker_size);
        if (count <= 0 || silenced()) continue;
        const std::string_view request(datagram, static_cast<std::size_t>(count));
        if (!request.starts_with(info_request)) continue;
        const std::string_view answer = request.substr(info_request.size()) == challenge ? info_reply : challenge_reply;
        sendto(udp, answer.data(), static_cast<int>(answer.size()), 0, reinterpret_cast<const sockaddr*>(&asker), asker_size);
    }
}

BOOL WINAPI take_ctrl_c(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    SetEvent(ctrl_c_taken);
    return TRUE;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const wchar_t* save_to = nullptr;
    bool ignore_ctrl_c = false;
    int save_for = 0;
    DWORD run_for_ms = 5 * 60 * 1000;
    for (int i = 1; i < count; ++i) {
        if (std::wstring_view(arguments[i]) == L"--ignore-ctrl-c") ignore_ctrl_c = true;
        if (std::wstring_view(arguments[i]) == L"--save-to" && i + 1 < count) save_to = arguments[++i];
        if (std::wstring_view(arguments[i]) == L"--save-for" && i + 1 < count) save_for = _wtoi(arguments[++i]);
        if (std::wstring_view(arguments[i]) == L"--run-for" && i + 1 < count) run_for_ms = _wtoi(arguments[++i]) * 1000u;
        if (_wcsnicmp(arguments[i], L"-QueryPort=", 11) == 0) query_port = _wtoi(arguments[i] + 11);
    }
    if (query_port > 0) CreateThread(nullptr, 0, answer_queries, nullptr, 0, nullptr);
    ctrl_c_taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ignore_ctrl_c)
        SetConsoleCtrlHandler(nullptr, TRUE);
    else
        SetConsoleCtrlHandler(take_ctrl_c, TRUE);
    if (WaitForSingleObject(ctrl_c_taken, run_for_ms) != WAIT_OBJECT_0) return 0;
    if (save_to) {
        for (int second = 0; second < save_for; ++second) {
            const HANDLE file = CreateFileW(save_to, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            SetFileTime(file, nullptr, nullptr, &now);
            CloseHandle(file);
            Sleep(1000);
        }
        const HANDLE file = CreateFileW(save_to, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "saved\r\n", 7, &written, nullptr);
        CloseHandle(file);
    }
    return 0;
}
