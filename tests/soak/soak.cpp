// Staying power of the real tool, run by ./dev soak (about ten minutes; not a test
// of ./dev test). Two phases:
//   1. Four slots at interval "0.2" watch stand-in servers, which are killed one at
//      a time at random moments, with a message box of the tool open half of the
//      time. Every kill must give its slot one crash line and one restart, and no
//      other slot a crash line. The tool's working set, handle count, USER and
//      GDI objects and windows are sampled from outside every 30 s, after a warm-up.
//   2. The log is grown to 100,000 lines by starting and stopping a slot, and the
//      cost of one line is timed at every 10,000 lines.
// It prints the samples and a verdict line, and exits 0 when the verdict is "pass".
// Usage: soak.exe [seconds of phase 1, default 270] [log lines of phase 2, default 100000]
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../bench/bench_report.h"
#include "../e2e/driver.h"
#include "base/wide_text_win32.h"
#include "watchdog/slot_table.h"

namespace {

using namespace e2e;

double now_s() { return GetTickCount64() / 1000.0; }

struct sample {
    double seconds;
    int kills;
    std::size_t log_lines;
    double working_set_kb;
    DWORD handles, user_objects, gdi_objects, windows;
};

int count_windows(DWORD process) {
    struct counter {
        DWORD process;
        int count;
    } c{process, 0};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& c = *reinterpret_cast<counter*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t window_class[16] = {};
            GetClassNameW(window, window_class, 16);
            // The failure box comes and goes by design; it is not counted.
            if (owner != c.process || std::wstring_view(window_class) == L"#32770") return TRUE;
            ++c.count;
            EnumChildWindows(
                window, [](HWND, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; },
                reinterpret_cast<LPARAM>(&c.count));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&c));
    return c.count;
}

// Under Wine, GetProcessHandleCount and GetGuiResources of another process read 0.
// There the soak counts for itself: the handle values of the tool that can be
// duplicated, and the cells in use of its GDI handle table.
DWORD handles_by_duplication(HANDLE process) {
    DWORD count = 0;
    for (std::uintptr_t value = 4; value < 4 * 16384; value += 4) {
        HANDLE copy;
        if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            continue;
        CloseHandle(copy);
        ++count;
    }
    return count;
}

// The PEB's GdiSharedHandleTable: 24-byte cells, one a GDI handle. Wine keeps one
// table a process and leaves the owner 0; Windows shares it and fills the owner in.
DWORD gdi_cells_in_use(HANDLE process, DWORD id) {
    struct cell {
        std::uint64_t object;
        std::uint16_t owner, count, unique;
        std::uint8_t type, flags;
        std::uint64_t user;
    };
    static_assert(sizeof(cell) == 24);
    PROCESS_BASIC_INFORMATION basic{};
    void* table = nullptr;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
        !ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + 0xF8, &table, sizeof table,
                           nullptr) ||
        !table)
        return 0;
    std::vector<cell> cells(0x10000);
    SIZE_T read = 0;
    ReadProcessMemory(process, table, cells.data(), cells.size() * sizeof(cell), &read);
    DWORD count = 0;
    for (std::size_t i = 0; i < read / sizeof(cell); ++i)
        count += (cells[i].object || cells[i].type) && (cells[i].owner == 0 || cells[i].owner == (id & 0xFFFF));
    return count;
}

sample take_sample(const tool_process& tool, double since, int kills, HWND log) {
    sample s{now_s() - since, kills, static_cast<std::size_t>(SendMessageW(log, LB_GETCOUNT, 0, 0)), 0, 0, 0, 0, 0};
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(tool.handle(), &memory, sizeof memory)) s.working_set_kb = memory.WorkingSetSize / 1024.0;
    if (!GetProcessHandleCount(tool.handle(), &s.handles) || s.handles == 0)
        s.handles = handles_by_duplication(tool.handle());
    s.user_objects = GetGuiResources(tool.handle(), GR_USEROBJECTS);
    s.gdi_objects = GetGuiResources(tool.handle(), GR_GDIOBJECTS);
    if (s.gdi_objects == 0) s.gdi_objects = gdi_cells_in_use(tool.handle(), tool.id());
    s.windows = count_windows(tool.id());
    return s;
}

void print_sample(const sample& s) {
    std::printf("| %6.0f s | %5d | %7zu | %8.0f KB | %7lu | %5lu | %5lu | %7lu |\n", s.seconds, s.kills, s.log_lines,
                s.working_set_kb, s.handles, s.user_objects, s.gdi_objects, s.windows);
    std::fflush(stdout);
}

// The log's lines from `first` on, read one by one.
std::vector<std::wstring> lines_from(HWND log, std::size_t first) {
    std::vector<std::wstring> lines;
    const auto count = static_cast<std::size_t>(SendMessageW(log, LB_GETCOUNT, 0, 0));
    for (std::size_t i = first; i < count; ++i) {
        std::wstring line(static_cast<std::size_t>(SendMessageW(log, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(log, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
        lines.push_back(line);
    }
    return lines;
}

struct slot_under_test {
    const slot& row;
    std::wstring server;
    std::wstring crash_line;
};

struct verdict {
    std::vector<std::string> failures;
    void fail(std::string what) {
        if (failures.size() < 20) std::printf("FAIL: %s\n", what.c_str());
        failures.push_back(std::move(what));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const double phase_one_seconds = argc > 1 ? std::atof(argv[1]) : 270;
    const int target_lines = argc > 2 ? std::atoi(argv[2]) : 100000;
    const unsigned seed = GetTickCount();
    std::mt19937 random(seed);
    verdict result;

    temp_folder root(L"soak");
    lay_out_server_root(root.root());
    std::vector<slot_under_test> slots;
    std::vector<std::unique_ptr<tool_process>> first_servers;
    for (const slot& row : slot_table) {
        const int n = static_cast<int>(slots.size()) + 1;
        const std::wstring server = L"Soak" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n) + L".exe";
        copy_stand_in_server(root.root(), server);
        write_file(root.root() / widen(row.batch_file), "@echo off\r\nstart \"\" \"" + narrow(server) + "\"\r\n");
        first_servers.push_back(std::make_unique<tool_process>(root.root() / server, root.root()));
        slots.push_back({row, server, widen(row.crash_line)});
    }
    tool_process tool(root.root() / L"ConanDeploy.exe", root.root());
    const HWND window = start_past_startup_box(tool);
    if (!window) return std::printf("verdict: fail (the tool did not start)\n"), 1;
    const HWND log = find_control(window, control::日志框);
    for (const slot_under_test& s : slots) {
        set_text(find_control(window, s.row.process_list), s.server);
        set_text(find_control(window, s.row.interval_list), L"0.2");
        click(find_control(window, s.row.button));
    }
    if (!wait_for_lines(log, 6)) result.fail("the four slots did not start");

    int kills = 0, kills_with_box_open = 0;
    bool box_open = false;
    // One kill of a random slot's server: that slot must log one crash line and start
    // it again, and no other slot may log one.
    const auto kill_one = [&] {
        const slot_under_test& victim = slots[random() % slots.size()];
        const std::size_t lines_before = static_cast<std::size_t>(SendMessageW(log, LB_GETCOUNT, 0, 0));
        for (DWORD id : processes_named(victim.server)) end_process(id);
        ++kills;
        kills_with_box_open += box_open;
        const bool restarted = wait_until([&] {
            for (const std::wstring& line : lines_from(log, lines_before))
                if (line.starts_with(victim.crash_line)) return !processes_named(victim.server).empty();
            return false;
        }, 10000);
        if (!restarted) result.fail("kill " + std::to_string(kills) + ": no crash line and restart within 10 s");
        Sleep(600);  // three more ticks: a second crash line or restart would show by now
        int crash_lines = 0;
        for (const std::wstring& line : lines_from(log, lines_before)) {
            for (const slot_under_test& s : slots) {
                if (!line.starts_with(s.crash_line)) continue;
                if (&s == &victim)
                    ++crash_lines;
                else
                    result.fail("kill " + std::to_string(kills) + ": a crash line of a slot whose server ran");
            }
        }
        const std::size_t running = processes_named(victim.server).size();
        if (restarted && (crash_lines != 1 || running != 1))
            result.fail("kill " + std::to_string(kills) + ": " + std::to_string(crash_lines) + " crash lines, " +
                        std::to_string(running) + " servers running");
        Sleep(random() % 700);  // the next kill at a random point of the period
    };
    const auto toggle_failure_box = [&] {
        if (box_open) {
            if (const auto box = tool.open_message_box()) press_ok(*box);
        } else {
            click(find_control(window, control::按钮2));  // no StartServer.bat here: a box
            if (!tool.wait_for_message_box()) result.fail("the start-server failure box did not open");
        }
        box_open = !box_open;
    };

    // Warm-up, not sampled: the box shown once and 20 kills, so that the log overflows
    // its list box and what the platform makes once for both is made.
    toggle_failure_box();
    toggle_failure_box();
    for (int warm_up = 0; warm_up < 20; ++warm_up) kill_one();

    std::printf("Phase 1: four slots at interval 0.2 s, stand-ins killed at random moments (seed %u),\n"
                "the start-server failure box open every other minute. Sampled from outside every 30 s,\n"
                "after a warm-up of 20 kills.\n\n",
                seed);
    std::printf("| time | kills | log lines | working set | handles | USER | GDI | windows |\n"
                "|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const double start = now_s();
    std::vector<sample> samples{take_sample(tool, start, kills, log)};
    print_sample(samples.back());
    double next_sample = 30, next_box_toggle = 60;
    while (now_s() - start < phase_one_seconds) {
        const double elapsed = now_s() - start;
        if (elapsed >= next_box_toggle) {
            next_box_toggle += 60;
            toggle_failure_box();
        }
        if (elapsed >= next_sample) {
            next_sample += 30;
            samples.push_back(take_sample(tool, start, kills, log));
            print_sample(samples.back());
        }
        kill_one();
    }
    if (box_open) toggle_failure_box();
    samples.push_back(take_sample(tool, start, kills, log));
    print_sample(samples.back());

    // Growth past the warm-up: what the log's own lines take is allowed, nothing else.
    const sample& warm = samples.front();
    const sample& last = samples.back();

    // Phase 2: slot 1 started and stopped with no ticks due, one log line per click.
    for (const slot_under_test& s : slots) click(find_control(window, s.row.button));
    wait_until([&] { return window_text(find_control(window, slots[0].row.button)) == L"启动监控"; });
    set_text(find_control(window, slots[0].row.interval_list), L"3600");
    const HWND button = find_control(window, slots[0].row.button);
    std::printf("\nPhase 2: the log grown to %d lines, one line per click of slot 1's button (interval 3600 s,\n"
                "so no tick is due), 1,000 clicks posted at a time, so that the time is the tool's and not the\n"
                "round trips'. Under Wine a visible list box redraws its scroll bar for every line (about\n"
                "10 ms), so the window is minimised while the log grows and shown for 1,000 lines at the\n"
                "start and at the end.\n\n| log lines | window | ms per line | working set |\n|---:|---|---:|---:|\n",
                target_lines);
    const auto lines_now = [&] { return static_cast<std::size_t>(SendMessageW(log, LB_GETCOUNT, 0, 0)); };
    // The time per line of 1,000 lines, or a negative number when the log stops growing.
    const auto thousand_lines = [&](const char* shown) {
        const std::size_t lines = lines_now();
        const double posted = now_ms();
        for (int click_number = 0; click_number < 1000; ++click_number) PostMessageW(button, BM_CLICK, 0, 0);
        if (!wait_until([&] { return lines_now() >= lines + 1000; }, 600000)) {
            result.fail("the log stopped growing at " + std::to_string(lines_now()) + " lines");
            return -1.0;
        }
        const double cost = (now_ms() - posted) / 1000;
        if ((lines + 1000) % 10000 < 1000 || std::string_view(shown) == "shown")
            std::printf("| %zu | %s | %.3f | %.0f KB |\n", lines + 1000, shown, cost,
                        take_sample(tool, start, kills, log).working_set_kb),
                std::fflush(stdout);
        return cost;
    };
    const double working_set_before = take_sample(tool, start, kills, log).working_set_kb;
    const std::size_t lines_before_growth = lines_now();
    const double shown_first = thousand_lines("shown");
    ShowWindow(window, SW_MINIMIZE);
    std::vector<double> minimised;
    while (lines_now() + 1000 < static_cast<std::size_t>(target_lines)) {
        minimised.push_back(thousand_lines("minimised"));
        if (minimised.back() < 0) break;
    }
    ShowWindow(window, SW_RESTORE);
    const double shown_last = thousand_lines("shown");
    const sample grown = take_sample(tool, start, kills, log);
    const double kb_per_line =
        (grown.working_set_kb - working_set_before) / std::max<double>(1, grown.log_lines - lines_before_growth);
    std::printf("\nThe log's own memory: %.3f KB per line.\n", kb_per_line);
    // The verdict.
    const double allowed_kb = (last.log_lines - warm.log_lines) * std::max(kb_per_line, 0.0) * 2 + 2048;
    std::printf("\nPhase 1, from the sample at %.0f s to the last: working set %+.0f KB (allowed %.0f KB for %zu new\n"
                "log lines), handles %+ld, USER %+ld, GDI %+ld, windows %+ld.\n",
                warm.seconds, last.working_set_kb - warm.working_set_kb, allowed_kb, last.log_lines - warm.log_lines,
                static_cast<long>(last.handles - warm.handles), static_cast<long>(last.user_objects - warm.user_objects),
                static_cast<long>(last.gdi_objects - warm.gdi_objects), static_cast<long>(last.windows - warm.windows));
    if (last.working_set_kb - warm.working_set_kb > allowed_kb) result.fail("the working set grew beyond the log");
    if (last.handles > warm.handles + 2) result.fail("the handle count grew");
    if (last.user_objects > warm.user_objects + 2) result.fail("the USER objects grew");
    if (last.gdi_objects > warm.gdi_objects + 2) result.fail("the GDI objects grew");
    if (last.windows != warm.windows) result.fail("the number of windows changed");
    if (warm.user_objects == 0)
        std::printf("USER objects read 0: this platform does not report them for another process; the windows\n"
                    "column counts the tool's windows instead. Handles are then counted by duplicating each\n"
                    "handle value out of the tool, and GDI objects as the used cells of its GDI handle table.\n");
    const auto flat = [&](const char* shown, const char* when, double first, double final) {
        std::printf("Cost per line, window %s: %.3f ms %s, %.3f ms at the end (%.2f x).\n", shown, first, when,
                    final, final / first);
        if (final > first * 2) result.fail(std::string("the cost of a log line grew with the log's length, ") + shown);
    };
    // One batch of 1,000 lines varies by several times here with the machine's load,
    // so the minimised cost is the median of a quarter of the batches at each end.
    if (minimised.size() >= 4) {
        const std::size_t quarter = minimised.size() / 4;
        flat("minimised", "at the start (medians of a quarter of the batches)",
             spread_of({minimised.begin(), minimised.begin() + quarter}).median,
             spread_of({minimised.end() - quarter, minimised.end()}).median);
    }
    flat("shown", "at the start", shown_first, shown_last);
    for (const slot_under_test& s : slots)
        for (DWORD id : processes_named(s.server)) end_process(id);
    std::printf("\nverdict: %s (%d kills, %d of them with the box open; %zu failures)\n",
                result.failures.empty() ? "pass" : "fail", kills, kills_with_box_open, result.failures.size());
    return result.failures.empty() ? 0 : 1;
}
