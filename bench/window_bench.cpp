// The tool as a process, next to the minimal window (minimal_window.cpp), both
// started the same way from the same server folder:
//   - start-up: from CreateProcess to the first window on the screen, and to the
//     main window shown (the tool's notice box answered as soon as it shows);
//   - memory: the working set, 2 s after the main window shows;
//   - idle: CPU time over 180 s of the tool with four slots watching running
//     servers at interval 10 s, once holding the servers' processes and once
//     checking their names, beside the minimal window.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../tests/e2e/driver.h"
#include "base/wide_text_win32.h"
#include "bench_report.h"
#include "process_cpu.h"
#include "watchdog/slot_table.h"

namespace {

using namespace e2e;

std::optional<int> wineserver_id;

HWND first_visible_window(DWORD process) {
    struct search {
        DWORD process;
        HWND found;
    } s{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.process || !IsWindowVisible(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Polls every millisecond; the time since `start`, or a negative number on time-out.
template <class Condition>
double ms_until(double start, Condition condition) {
    while (!condition()) {
        if (now_ms() - start > 20000) return -1;
        Sleep(1);
    }
    return now_ms() - start;
}

double working_set_kb(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.WorkingSetSize / 1024.0 : 0;
}

struct start_up {
    double first_window = -1, main_window = -1, working_set_kb = 0;
};

// A program as the operator starts it: the time to its first window on the screen,
// then, with a notice box answered at once, to its main window shown.
start_up start_once(const path& root, const wchar_t* exe, const wchar_t* main_class, std::wstring_view arguments = {}) {
    start_up result;
    const double start = now_ms();
    tool_process program(root / exe, root, arguments);
    HWND first = nullptr;
    result.first_window = ms_until(start, [&] { return (first = first_visible_window(program.id())) != nullptr; });
    if (!first) return result;
    const auto main_window_shown = [&] {
        const HWND main = FindWindowW(main_class, nullptr);
        return main && IsWindowVisible(main);
    };
    if (!main_window_shown()) PostMessageW(GetDlgItem(first, IDOK), BM_CLICK, 0, 0);
    result.main_window = ms_until(start, main_window_shown);
    Sleep(2000);
    result.working_set_kb = working_set_kb(program.handle());
    return result;
}

void start_up_figures(const path& root) {
    struct program {
        const wchar_t* exe;
        const wchar_t* main_class;
        const wchar_t* arguments;
        std::vector<double> first{}, main{}, memory{};
    } programs[] = {{L"ConanDeploy.exe", L"ConanDeployWindow", L""},
                    {L"minimal_window.exe", L"MinimalWindow", L""},
                    {L"minimal_window.exe", L"MinimalWindow", L"--notice"}};
    constexpr int rounds = 11;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the file cache
        for (int turn = 0; turn < 3; ++turn) {
            // Rotating which goes first spreads any drift of the machine over all three.
            program& p = programs[(turn + round + 3) % 3];
            const start_up once = start_once(root, p.exe, p.main_class, p.arguments);
            if (round < 0) continue;
            p.first.push_back(once.first_window);
            p.main.push_back(once.main_window);
            p.memory.push_back(once.working_set_kb);
        }
    }
    std::printf("Median of %d starts each, in rotating order, from CreateProcess, polled every millisecond.\n"
                "The tool's first window is its start-up notice box, and its main window shows once the box\n"
                "is answered, which this benchmark does as soon as the box shows. The second baseline is the\n"
                "minimal window started with --notice: the same box first, then its window. The working set\n"
                "is read with GetProcessMemoryInfo 2 s after the main window shows. The folder holds no INI\n"
                "files (a full load of realistic ones costs about 1 ms: see the settings figures).\n",
                rounds);
    std::printf("\n| figure | ours | minimal window | ratio | minimal window with the notice box | ratio |\n"
                "|---|---:|---:|---:|---:|---:|\n");
    const auto row = [&](const char* figure, std::vector<double> program::*values, const char* unit, int decimals) {
        const double ours = spread_of(programs[0].*values).median;
        const double plain = spread_of(programs[1].*values).median;
        const double noticed = spread_of(programs[2].*values).median;
        std::printf("| %s | %.*f %s | %.*f %s | %.2f | %.*f %s | %.2f |\n", figure, decimals, ours, unit, decimals,
                    plain, unit, ours / plain, decimals, noticed, unit, ours / noticed);
    };
    row("start to first window on the screen", &program::first, "ms", 1);
    row("start to main window shown", &program::main, "ms", 1);
    row("working set", &program::memory, "KB", 0);
}

// A tool in a folder of its own (its /proc entry is found by its path), its four
// slots watching the servers at 10 s; with batch files that name the servers it
// holds each one's process, without them it checks their names in the process list.
struct idle_tool {
    const wchar_t* name;
    temp_folder folder;
    std::optional<tool_process> tool;
    HWND log = nullptr;
    std::optional<cpu_clock> clock;

    idle_tool(const wchar_t* folder_name, bool batch_files_name_the_servers) : name(folder_name), folder(folder_name) {
        const path& root = folder.root();
        lay_out_server_root(root);
        for (const slot& s : slot_table)
            write_file(root / widen(s.batch_file),
                       batch_files_name_the_servers ? "@echo off\r\nstart \"\" \"" + narrow(server_of(s)) + "\"\r\n"
                                                    : "@echo off\r\n");
    }

    void start() {
        const path& root = folder.root();
        tool.emplace(root / L"ConanDeploy.exe", root);
        const HWND window = start_past_startup_box(*tool);
        if (!window) return;
        for (const slot& s : slot_table) {
            set_text(find_control(window, s.process_list), server_of(s));
            set_text(find_control(window, s.interval_list), L"10");
            click(find_control(window, s.button));
        }
        log = find_control(window, control::日志框);
        clock = clock_of(*tool, root, L"ConanDeploy.exe");
    }

    static std::wstring server_of(const slot& s) { return L"IdleServer" + std::to_wstring(slot_index(s) + 1) + L".exe"; }
};

void idle_figures() {
    // The servers run in the first tool's folder: the second, watching by name, sees them too.
    idle_tool held(L"idle-bench", true), named(L"idle-bench-names", false);
    const path& root = held.folder.root();
    std::vector<std::unique_ptr<tool_process>> servers;
    for (const slot& s : slot_table) {
        copy_stand_in_server(root, idle_tool::server_of(s));
        servers.push_back(std::make_unique<tool_process>(root / idle_tool::server_of(s), root));
    }
    held.start();
    named.start();
    if (!held.clock || !named.clock) return void(std::printf("the tool did not start\n"));
    std::filesystem::copy_file(built_file(L"minimal_window.exe"), root / L"minimal_window.exe");
    const auto wineserver_ms = [] { return wineserver_id ? linux_cpu_ms(*wineserver_id) : 0.0; };
    // Linux counts CPU time in 10 ms ticks: over 180 s one tick is 0.0056 % of a core.
    constexpr double seconds = 180;

    // All behind a third window, which has the focus: a window in front blinks the
    // caret of its name box, which is not the watchdog's cost.
    tool_process minimal(root / L"minimal_window.exe", root);
    std::filesystem::copy_file(root / L"minimal_window.exe", root / L"front_window.exe");
    Sleep(1000);
    tool_process front(root / L"front_window.exe", root);
    wait_for_focus(front);
    Sleep(12000);  // each slot has found its server once
    const cpu_clock baseline = clock_of(minimal, root, L"minimal_window.exe");
    const auto shares = cpu_shares_over(seconds, {[&] { return held.clock->ms(); }, [&] { return named.clock->ms(); },
                                                  [&] { return baseline.ms(); }, wineserver_ms});

    std::printf("\nCPU time, user and kernel, as a share of one core over %.0f s, read from %s.\n"
                "Each tool has four slots at interval 10 s watching running servers: the first holds each\n"
                "server's process, which its batch file names, and asks it at each check; the second, whose\n"
                "batch files name no server, lists the processes and checks their names, as every slot did\n"
                "before it told its own server from others of its name. Both tools and the minimal window\n"
                "ran at the same time, behind a third window that has the focus. Log lines at the end: %zu\n"
                "and %zu (6 and 10 expected: the second tool says for each slot that it checks the name;\n"
                "no crash was seen).\n",
                seconds,
                held.clock->linux_id ? "Linux's /proc (Wine's GetProcessTimes of another process stands still)"
                                     : "GetProcessTimes",
                list_lines(held.log).size(), list_lines(named.log).size());
    table_header("minimal window");
    table_row("idle CPU, four slots at 10 s, servers held", shares[0], shares[2], "%", 4);
    table_row("idle CPU, four slots at 10 s, name checks", shares[1], shares[2], "%", 4);
    std::printf("\nHeld servers cost %.2f x the name checks.\n", shares[1] > 0 ? shares[0] / shares[1] : 0.0);
    if (wineserver_id)
        std::printf("\nUnder Wine the wineserver, which served only this benchmark's programs, used %.4f %% of one\n"
                    "core meanwhile.\n", shares[3]);
}

}  // namespace

int main(int argc, char** argv) {
    // ./dev bench passes the Linux process id of the session's wineserver.
    if (argc > 2 && std::string_view(argv[1]) == "--wineserver") wineserver_id = std::atoi(argv[2]);
    temp_folder root(L"window-bench");
    lay_out_server_root(root.root());
    std::filesystem::copy_file(built_file(L"minimal_window.exe"), root.root() / L"minimal_window.exe");
    start_up_figures(root.root());
    idle_figures();
    return 0;
}
