// The watchdog's figures, under Wine or on Windows:
//   - one is_process_running call for an absent name (the whole walk), next to a
//     bare processes-only snapshot walk (the floor), a walk of the full snapshot
//     of every kind, and the check an operator would script instead: a batch
//     file run as a process, scanning `wmic process get name`;
//   - with a slot of the real tool at interval 1 s, the time from a kill of the
//     stand-in server to the crash line, and to the stand-in running again.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/e2e/driver.h"
#include "bench_report.h"
#include "watchdog/watchdog.h"

namespace {

void walk(DWORD kinds) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(kinds, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {}
    CloseHandle(snapshot);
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

}  // namespace

int main() {
    size_t processes = 0;
    if (const auto names = system_process_list()) processes = names->size();

    const double floor = timed_rounds(1000, [](int) { walk(TH32CS_SNAPPROCESS); }).median;
    const double ours = timed_rounds(1000, [](int) { is_process_running("absent-server.exe", false); }).median;
    const double every_kind = timed_rounds(1000, [](int) { walk(TH32CS_SNAPALL); }).median;

    e2e::temp_folder folder(L"bench-batch");
    const std::wstring batch = (folder.root() / L"check.bat").wstring();
    e2e::write_file(batch,
                    "@echo off\r\nfor /f \"skip=1\" %%p in ('wmic process get name') do "
                    "if /i \"%%p\"==\"absent-server.exe\" exit /b 0\r\nexit /b 1\r\n");
    const double batch_check = timed_rounds(20, [&](int) { run_batch_check(batch); }).median;

    std::printf("%zu processes running. Median of 1,000 calls (the batch file: of 20 runs). The floor is\n"
                "a bare processes-only snapshot walk; the batch file is the loop an operator would script.\n",
                processes);
    table_header("the floor");
    table_row("bare processes-only snapshot walk (the floor)", floor, floor, "ms");
    table_row("is_process_running, name absent", ours, floor, "ms");
    table_row("walk of the full snapshot of every kind", every_kind, floor, "ms");
    table_row("batch file: for /f over wmic process get name", batch_check, floor, "ms", 1);
    std::printf("\nThe batch-file check costs %.0f x is_process_running.\n", batch_check / ours);
    restart_timing();
    return 0;
}
