// What the hang checks cost a running tool, with the real clock and console
// stand-in servers that answer A2S_INFO at their -QueryPort=:
//   - idle: CPU time over 180 s of a tool whose four slots watch answering servers
//     with /hangcheck 5, beside the same four slots without it and the minimal window;
//   - answers: how long the window leaves a message unanswered (a probe sends it one
//     every 10 ms) while its slot's asks of a silent server time out: the server's
//     query port and RCON port, held by this program, take every request and answer
//     nothing, as a hung server does. The goal, as for the world's copy, is 100 ms.
#include <winsock2.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "../tests/e2e/driver.h"
#include "answer_probe.h"
#include "bench_report.h"
#include "process_cpu.h"
#include "silent_ports.h"
#include "watchdog/slot_table.h"

namespace {

using namespace e2e;

constexpr double idle_seconds = 180;
constexpr double silent_seconds = 100;
const int first_port = 29000 + static_cast<int>(GetCurrentProcessId() % 100) * 10;

std::wstring server_name(int number) {
    return L"HealthBench" + std::to_wstring(number) + L"_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
}

// The slots' start: each slot's batch file starts its own console stand-in at its
// own query port. The stand-ins outlive the benchmark's longest phase.
std::wstring lay_out_servers(const path& root, int first_number) {
    lay_out_server_root(root);
    std::wstring switches;
    for (const slot& s : slot_table) {
        const int number = first_number + slot_index(s);
        std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), root / server_name(number));
        write_batch(root / widen(s.batch_file), {"start \"\" \"" + ascii(server_name(number)) + "\" -log -QueryPort=" +
                                                     std::to_string(first_port + number) + " --run-for 900"});
        switches += L"/watch" + std::to_wstring(slot_index(s) + 1) + L" " + server_name(number) + L" 10 ";
    }
    return switches;
}

std::size_t lines_holding(HWND log, std::wstring_view part) {
    std::size_t count = 0;
    for (const std::wstring& line : list_lines(log)) count += line.find(part) != std::wstring::npos;
    return count;
}

void idle_figures() {
    temp_folder checked_folder(L"health-bench-checked"), plain_folder(L"health-bench-plain");
    const std::wstring checked_switches = lay_out_servers(checked_folder.root(), 0) + L"/hangcheck 5";
    const std::wstring plain_switches = lay_out_servers(plain_folder.root(), static_cast<int>(slot_table.size()));
    std::vector<std::unique_ptr<processes_ended_at_exit>> cleanup;
    for (int number = 0; number < 2 * static_cast<int>(slot_table.size()); ++number)
        cleanup.push_back(std::make_unique<processes_ended_at_exit>(server_name(number)));

    tool_process checked(checked_folder.root() / L"ConanDeploy.exe", checked_folder.root(), checked_switches);
    tool_process plain(plain_folder.root() / L"ConanDeploy.exe", plain_folder.root(), plain_switches);
    const HWND checked_window = checked.wait_for_shown_window(), plain_window = plain.wait_for_shown_window();
    if (!checked_window || !plain_window) return void(std::printf("the tool did not start\n"));
    const HWND checked_log = find_control(checked_window, control::日志框);
    const HWND plain_log = find_control(plain_window, control::日志框);
    // Each server started by its slot and said ready: the checks run as they will.
    const bool ready = wait_until([&] { return lines_holding(checked_log, L"服务端已就绪") == slot_table.size(); },
                                  120000);

    const path& root = checked_folder.root();
    std::filesystem::copy_file(built_file(L"minimal_window.exe"), root / L"minimal_window.exe");
    std::filesystem::copy_file(root / L"minimal_window.exe", root / L"front_window.exe");
    tool_process minimal(root / L"minimal_window.exe", root);
    Sleep(1000);
    tool_process front(root / L"front_window.exe", root);
    wait_for_focus(front);
    Sleep(12000);  // every slot has checked since the windows moved
    const cpu_clock checked_clock = clock_of(checked, checked_folder.root(), L"ConanDeploy.exe");
    const cpu_clock plain_clock = clock_of(plain, plain_folder.root(), L"ConanDeploy.exe");
    const cpu_clock baseline = clock_of(minimal, root, L"minimal_window.exe");
    const std::size_t checked_lines = list_lines(checked_log).size(), plain_lines = list_lines(plain_log).size();
    const auto shares = cpu_shares_over(idle_seconds, {[&] { return checked_clock.ms(); },
                                                       [&] { return plain_clock.ms(); },
                                                       [&] { return baseline.ms(); },
                                                       [&] { return checked_clock.thread_ms(); },
                                                       [&] { return plain_clock.thread_ms(); },
                                                       [&] { return baseline.thread_ms(); },
                                                       [&] { return checked_clock.main_thread_ms(); },
                                                       [&] { return plain_clock.main_thread_ms(); }});

    std::printf("CPU time, user and kernel, as a share of one core over %.0f s, read from %s.\n"
                "Two tools, each with four slots at interval 10 s holding running console stand-ins that answer\n"
                "A2S_INFO (a challenge first) at their own query ports; the first was started with /hangcheck 5\n"
                "and asks each server every 30 s on its worker thread, the second without it. Both and the\n"
                "minimal window ran at the same time, behind a third window that has the focus. Servers said\n"
                "ready before the measure: %s. Log lines added during it: %zu and %zu (none expected).\n",
                idle_seconds,
                checked_clock.linux_id ? "Linux's /proc (Wine's GetProcessTimes of another process stands still)"
                                       : "GetProcessTimes",
                ready ? "all four" : "NOT ALL", list_lines(checked_log).size() - checked_lines,
                list_lines(plain_log).size() - plain_lines);
    std::printf("\nThe first row adds up the time each thread has spent on a CPU (/proc's schedstat, in\n"
                "nanoseconds): precise, and complete for these tools, whose threads last (each slot asks on a\n"
                "thread of its own that waits between asks). The second is the process's own account, complete\n"
                "but counted in ticks of 10 ms: over %.0f s a tick is %.4f %% of a core.\n",
                idle_seconds, 100 * 10 / (idle_seconds * 1000));
    std::printf("\n| figure | with /hangcheck 5 | without | ratio | minimal window |\n|---|---:|---:|---:|---:|\n");
    const auto row = [](const char* figure, double checked, double plain, double minimal) {
        std::printf("| %s | %.4f %% | %.4f %% | %.2f | %.4f %% |\n", figure, checked, plain,
                    plain > 0 ? checked / plain : 0.0, minimal);
    };
    row("idle CPU, four slots at 10 s, servers held: threads' time", shares[3], shares[4], shares[5]);
    row("the same, the process's ticks", shares[0], shares[1], shares[2]);
    std::printf("\nOf the threads' time, the window's thread had %.4f %% and %.4f %%: the asks' threads and Wine's\n"
                "own had the rest.\n", shares[6], shares[7]);
}

void silent_server_figures() {
    temp_folder folder(L"health-bench-silent");
    const path& root = folder.root();
    lay_out_server_root(root);
    const int query_port = first_port + 8, rcon_port = first_port + 9;
    write_file(root / L"conanSandbox/config/DefaultGame.ini",
               "[RconPlugin]\r\nRconEnabled=True\r\nRconPassword=bench\r\nRconPort=" + std::to_string(rcon_port) +
                   "\r\n");
    const std::wstring server = server_name(9);
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), root / server);
    // The stand-in cannot bind the port this program holds: it runs and answers nothing.
    write_batch(root / L"StartServer1.bat",
                {"start \"\" \"" + ascii(server) + "\" -log -QueryPort=" + std::to_string(query_port)});
    const processes_ended_at_exit cleanup{server};
    const silent_ports ports(query_port, rcon_port);

    tool_process tool(root / L"ConanDeploy.exe", root, L"/watch1 " + server + L" 1 /hangcheck 2");
    const HWND window = tool.wait_for_shown_window();
    if (!window) return void(std::printf("the tool did not start\n"));
    enum phase { outside, asking, phases };
    answer_probe<phases> probe(window);
    // The slot's first start, with the batch file's wait, is over a moment after its server shows.
    wait_until([&] { return !processes_named(server).empty(); }, 30000);
    Sleep(2000);
    const int datagrams_before = ports.datagrams(), connections_before = ports.connections();
    probe.enter(asking);
    Sleep(static_cast<DWORD>(silent_seconds * 1000));
    probe.enter(outside);
    probe.stop();
    const int asks = ports.connections() - connections_before;

    std::printf("\nOne slot with /hangcheck 2 holding a console stand-in whose query port and RCON port (enabled\n"
                "in its settings) are held by the benchmark, which reads every request and answers nothing. Each\n"
                "ask waits 3 s for A2S_INFO, then up to 5 s for the RCON login, on the worker thread. A probe\n"
                "thread sends the window WM_NULL every 10 ms and times the answer, for %.0f s from just after the\n"
                "slot's first start. Asks that reached the ports meanwhile: %d A2S_INFO requests, %d RCON logins.\n",
                silent_seconds, ports.datagrams() - datagrams_before, asks);
    table_header("goal");
    table_row("longest unanswered message, asks timing out", probe.longest(asking), 100, "ms", 1);
    std::printf("\nBefore the phase (the slot's first start, with the batch file's wait of up to a second) the\n"
                "longest was %.0f ms.\n", probe.longest(outside));
}

}  // namespace

int main() {
    idle_figures();
    // The idle part's ten programs end as it does: Wine's teardown of them is no
    // part of the next measure.
    Sleep(15000);
    silent_server_figures();
    return 0;
}
