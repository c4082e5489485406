// The watchdog's figures, under Wine or on Windows:
//   - one is_process_running call for an absent name (the whole list), next to a
//     bare processes-only snapshot walk (the old floor), one bare system call for
//     the process list (the new floor) into a kept buffer and into a new one, a
//     walk of the full snapshot of every kind, and the check an operator would
//     script instead: a batch file run as a process, scanning
//     `wmic process get name`; again with 100 more processes running;
//   - with a slot of the real tool at interval 1 s, the time from a kill of the
//     stand-in server to the crash line, and to the stand-in running again.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "../tests/e2e/driver.h"
#include "bench_report.h"
#include "watchdog/processes.h"

namespace {

void walk(DWORD kinds) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(kinds, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {}
    CloseHandle(snapshot);
}

// The bare system call the check is built on, into the buffer.
void query(std::vector<std::byte>& buffer) {
    using query_function = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    static const auto call = reinterpret_cast<query_function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    ULONG needed = 0;
    while (call(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) ==
           static_cast<NTSTATUS>(0xC0000004))
        buffer.resize(needed * 2);
}

// The batch an operator would write: exit code 0 when the name runs.
void run_batch_check(const std::wstring& batch) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"cmd.exe /d /c \"" + batch + L"\"";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void restart_timing() {
    using namespace e2e;
    temp_folder folder(L"bench-server");
    lay_out_server_root(folder.root());
    const std::wstring server = L"BenchStandIn" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    copy_stand_in_server(folder.root(), server);
    write_file(folder.root() / L"StartServer1.bat",
               "@echo off\r\nstart \"\" \"" + std::string(server.begin(), server.end()) + "\"\r\n");
    tool_process first(folder.root() / server, folder.root());
    tool_process tool(folder.root() / L"ConanDeploy.exe", folder.root());
    const HWND window = start_past_startup_box(tool);
    if (!window) return void(std::printf("the tool did not start\n"));
    const HWND log = find_control(window, control::日志框);
    set_text(find_control(window, control::进程列表1), server);
    set_text(find_control(window, control::检测间隔1), L"1");
    click(find_control(window, control::启动监控1));
    wait_for_lines(log, 3);

    constexpr int kills = 20;
    std::vector<double> to_line, to_running;
    for (int kill = 0; kill < kills; ++kill) {
        const std::vector<DWORD> running = processes_named(server);
        if (running.empty()) break;
        const size_t lines = list_lines(log).size();
        const double start = now_ms();
        for (DWORD id : running) end_process(id);
        wait_until([&] { return list_lines(log).size() > lines; });
        to_line.push_back(now_ms() - start);
        wait_until([&] { return !processes_named(server).empty(); });
        to_running.push_back(now_ms() - start);
        Sleep(300 + 97 * kill % 700);  // kills at varied points of the period
    }
    click(find_control(window, control::启动监控1));
    for (DWORD id : processes_named(server)) end_process(id);
    std::printf("\nA slot of the real tool at interval 1 s; %zu kills of the stand-in server at varied points\n"
                "of the period. The baseline is the interval itself. The log is read through messages to\n"
                "the tool, which it answers only after a restart's wait for its batch file (at most 1 s):\n"
                "the crash line is seen then, not when it is written.\n",
                to_line.size());
    std::printf("\n| figure | median | worst | median / interval | worst / interval |\n|---|---:|---:|---:|---:|\n");
    const auto show = [](const char* what, const std::vector<double>& times) {
        const spread s = spread_of(times);
        std::printf("| %s | %.0f ms | %.0f ms | %.2f | %.2f |\n", what, s.median, s.worst, s.median / 1000,
                    s.worst / 1000);
    };
    show("kill to crash line", to_line);
    show("kill to stand-in running again", to_running);
}


// One check against its floors, with the processes that run now.
void check_figures(const std::wstring& batch, int rounds) {
    size_t processes = 0;
    if (const auto names = system_process_list()) processes = names->size();

    const double snapshot = timed_rounds(rounds, [](int) { walk(TH32CS_SNAPPROCESS); }).median;
    std::vector<std::byte> kept(64 * 1024);
    const double system_call = timed_rounds(rounds, [&](int) { query(kept); }).median;
    const double new_buffer = timed_rounds(rounds, [](int) {
        std::vector<std::byte> buffer(64 * 1024);
        query(buffer);
    }).median;
    const double ours = timed_rounds(rounds, [](int) { is_process_running("absent-server.exe", false); }).median;
    const double every_kind = timed_rounds(rounds, [](int) { walk(TH32CS_SNAPALL); }).median;
    const double batch_check = timed_rounds(20, [&](int) { run_batch_check(batch); }).median;

    std::printf("\n%zu processes running. Median of %d calls (the batch file: of 20 runs). The baseline is a\n"
                "bare processes-only snapshot walk, what a check cost before; the new floor is the one\n"
                "system call that lists the processes; the batch file is the loop an operator would script.\n",
                processes, rounds);
    table_header("snapshot walk");
    table_row("bare processes-only snapshot walk (the old floor)", snapshot, snapshot, "ms");
    table_row("bare NtQuerySystemInformation, buffer kept (the new floor)", system_call, snapshot, "ms");
    table_row("bare NtQuerySystemInformation, new buffer each call", new_buffer, snapshot, "ms");
    table_row("is_process_running, name absent", ours, snapshot, "ms");
    table_row("walk of the full snapshot of every kind", every_kind, snapshot, "ms");
    table_row("batch file: for /f over wmic process get name", batch_check, snapshot, "ms", 1);
    std::printf("\nis_process_running costs %.2f x the new floor; the batch-file check costs %.0f x it.\n",
                ours / system_call, batch_check / ours);
}

// More processes, where the difference grows: copies of the stand-in server,
// ended by their ids afterwards.
struct more_processes {
    explicit more_processes(int count) {
        const auto running_now = [] { return system_process_list().value_or(std::vector<std::string>{}).size(); };
        const std::size_t before = running_now();
        for (int i = 0; i < count; ++i)
            running.push_back(std::make_unique<e2e::tool_process>(e2e::built_file(L"stand_in_server.exe"),
                                                                  e2e::built_file(L"")));
        e2e::wait_until([&] { return running_now() >= before + running.size(); });
    }
    std::vector<std::unique_ptr<e2e::tool_process>> running;  // ended when dropped
};

}  // namespace

int main() {
    e2e::temp_folder folder(L"bench-batch");
    const std::wstring batch = (folder.root() / L"check.bat").wstring();
    e2e::write_file(batch,
                    "@echo off\r\nfor /f \"skip=1\" %%p in ('wmic process get name') do "
                    "if /i \"%%p\"==\"absent-server.exe\" exit /b 0\r\nexit /b 1\r\n");
    check_figures(batch, 1000);
    {
        const more_processes hundred(100);
        std::printf("\nWith 100 more processes (copies of the stand-in server):\n");
        check_figures(batch, 200);
    }
    restart_timing();
    return 0;
}
