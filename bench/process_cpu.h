// CPU time of a running program, as a benchmark reads it: under Wine,
// GetProcessTimes of another process stands still, so the time is taken from
// Linux's own account of the process (/proc through Wine's drive Z:) where there
// is one.
#pragma once

#include <windows.h>

#include <cwctype>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/e2e/driver.h"
#include "base/wide_text_win32.h"
#include "bench_report.h"

// The Linux process whose command line holds the text; none outside Wine.
inline std::optional<int> linux_process_id(const std::string& command_line_part) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<int> id;
    do {
        if (!iswdigit(found.cFileName[0])) continue;
        const std::string command_line = e2e::read_file(e2e::path(L"Z:\\proc") / found.cFileName / L"cmdline");
        if (command_line.find(command_line_part) != std::string::npos) id = std::stoi(found.cFileName);
    } while (!id && FindNextFileW(search, &found));
    FindClose(search);
    return id;
}

// Milliseconds of user and kernel time: fields 14 and 15 of /proc/N/stat, in ticks of 10 ms.
inline double linux_cpu_ms(int id) {
    const std::string stat = e2e::read_file(e2e::path(L"Z:\\proc") / std::to_wstring(id) / L"stat");
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) return 0;
    std::istringstream fields(stat.substr(after_name + 2));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::stod(field);
    return ticks * 10;
}

// Nanoseconds on a CPU of the threads the process has now: the first field of
// each /proc/N/task/T/schedstat. Precise where the ticks above are coarse, but a
// thread that ended took its time with it: for a program whose threads last.
// The main thread's alone with main_thread_only: under Wine, the window's.
inline double linux_thread_cpu_ms(int id, bool main_thread_only = false) {
    const e2e::path tasks = e2e::path(L"Z:\\proc") / std::to_wstring(id) / L"task";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((tasks / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    double ns = 0;
    do {
        if (!iswdigit(found.cFileName[0])) continue;
        if (main_thread_only && std::wstring(found.cFileName) != std::to_wstring(id)) continue;
        std::istringstream fields(e2e::read_file(tasks / found.cFileName / L"schedstat"));
        double on_cpu = 0;
        if (fields >> on_cpu) ns += on_cpu;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ns / 1e6;
}

struct cpu_clock {
    HANDLE process;
    std::optional<int> linux_id;
    double ms() const {
        if (linux_id) return linux_cpu_ms(*linux_id);
        FILETIME created, exited, kernel, user;
        if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
        const auto to_ms = [](FILETIME t) {
            return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e4;
        };
        return to_ms(kernel) + to_ms(user);
    }
    // The threads' own account, where there is one.
    double thread_ms() const { return linux_id ? linux_thread_cpu_ms(*linux_id) : ms(); }
    double main_thread_ms() const { return linux_id ? linux_thread_cpu_ms(*linux_id, true) : 0; }
};

// The clock of a program started from the folder: its /proc entry is found by the
// last two parts of its path, the folder's name and the program's.
inline cpu_clock clock_of(const e2e::tool_process& program, const e2e::path& folder, const std::wstring& exe) {
    const std::string folder_part =
        narrow(folder.parent_path().filename().wstring()) + "\\" + narrow(folder.filename().wstring());
    return cpu_clock{program.handle(), linux_process_id(folder_part + "\\" + narrow(exe))};
}

// CPU time of each clock over one period, as a share of one core, in %.
inline std::vector<double> cpu_shares_over(double seconds, const std::vector<std::function<double()>>& clocks) {
    std::vector<double> before;
    for (const auto& clock : clocks) before.push_back(clock());
    const double start = now_ms();
    Sleep(static_cast<DWORD>(seconds * 1000));
    const double wall = now_ms() - start;
    std::vector<double> shares;
    for (std::size_t i = 0; i < clocks.size(); ++i) shares.push_back(100 * (clocks[i]() - before[i]) / wall);
    return shares;
}

// Waits until the program's window has the focus: a tool in front blinks the caret
// of its name box, which is not what an idle figure measures.
inline void wait_for_focus(const e2e::tool_process& front) {
    e2e::wait_until([&] {
        DWORD owner = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &owner);
        return owner == front.id();
    });
}
