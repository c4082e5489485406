// A planned restart that backs up a 2 GB world, with the real clock: how long the
// window leaves a message unanswered while its 1-minute warning goes to an RCON
// server that never answers, and while the servers stop and the world is copied
// (a probe sends it one every 10 ms); and how long the copy takes against a plain
// CopyFileW of the same world, measured in the same run. The batch file's run
// comes after the copy, with its wait of up to a second, and is not counted.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "../tests/e2e/driver.h"
#include "../tests/e2e/rcon_stand_in.h"
#include "answer_probe.h"
#include "bench_report.h"

namespace {

using namespace e2e;

constexpr std::uint64_t world_bytes = 2ull << 30;

void write_world(const path& file) {
    std::vector<char> chunk(64 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 2654435761u >> 24);
    const HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    for (std::uint64_t written = 0; written < world_bytes; written += chunk.size()) {
        DWORD done = 0;
        WriteFile(out, chunk.data(), static_cast<DWORD>(chunk.size()), &done, nullptr);
    }
    FlushFileBuffers(out);
    CloseHandle(out);
}


// One CopyFileW, timed; then the copy is flushed to disk and removed, so that
// what the system still writes back of it burdens no later copy.
double plain_copy(const path& from, const path& to) {
    const double start = now_ms();
    CopyFileW(from.c_str(), to.c_str(), FALSE);
    const double ms = now_ms() - start;
    const HANDLE copy = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FlushFileBuffers(copy);
    CloseHandle(copy);
    std::filesystem::remove(to);
    return ms;
}


}  // namespace

int main() {
    temp_folder folder(L"restart-bench");
    const path& root = folder.root();
    lay_out_server_root(root);
    const path saved = root / L"ConanSandbox/Saved";
    std::filesystem::create_directories(saved);
    write_world(saved / L"game.db");
    write_file(saved / L"game.db-wal", "wal");

    const double plain_before_ms = plain_copy(saved / L"game.db", root / L"plain copy.db");

    const rcon_stand_in silent("pw", rcon_manner::never_answers);
    write_file(root / L"conanSandbox/config/DefaultGame.ini",
               "[RconPlugin]\r\nRconEnabled=True\r\nRconPassword=pw\r\nRconPort=" + std::to_string(silent.port()) + "\r\n");
    const std::wstring server = L"RestartBench" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), root / server);
    write_batch(root / L"StartServer1.bat", {"start \"\" \"" + ascii(server) + "\" -log"});
    const processes_ended_at_exit cleanup{server};
    const SYSTEMTIME restart = minute_for_a_planned_restart();
    tool_process tool(root / L"ConanDeploy.exe", root,
                      L"/watch1 " + server + L" 1 /restart1 " + hh_mm(restart) + L" /backups 1");
    const HWND window = tool.wait_for_shown_window();
    if (!window) return std::printf("the tool did not start\n"), 1;
    const HWND log = find_control(window, control::日志框);

    // The probe: every 10 ms a message the window must answer, timed; the phase
    // it falls in is set by the main thread as the log and the backup folder move.
    enum phase { before, in_game_warning, stopping_and_copying, after, phases };
    answer_probe<phases> probe(window);

    const path backups = root / L"ConanDeployBackups";
    wait_until([&] { return has_line_starting(log, L"进程一将在1分钟后定时重启"); }, 200000);
    probe.enter(in_game_warning);
    wait_until([&] { return has_line_starting(log, L"进程一RCON通知"); }, 20000);
    const bool warning_failed = has_line_starting(log, L"进程一RCON通知失败: 5秒内无应答");
    probe.enter(before);
    wait_until([&] { return has_line_starting(log, L"进程一定时重启: 正在关闭服务端"); }, 200000);
    probe.enter(stopping_and_copying);
    double copy_started = 0, copy_ended = 0;
    wait_until([&] {
        if (!std::filesystem::exists(backups) || std::filesystem::is_empty(backups)) return false;
        if (copy_started == 0) copy_started = now_ms();
        for (const auto& entry : std::filesystem::directory_iterator(backups))
            if (entry.path().extension() != L".partial") return (copy_ended = now_ms()) != 0;
        return false;
    }, 600000);
    probe.enter(after);  // the tool takes the outcome at its next tick, and runs the batch file
    wait_until([&] { return has_line_starting(log, L"进程一定时重启完成"); }, 60000);
    probe.stop();
    const bool backed_up = has_line_starting(log, L"进程一存档已备份");
    for (const auto& entry : std::filesystem::directory_iterator(backups))
        for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
            const HANDLE copy = CreateFileW(file.path().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            FlushFileBuffers(copy);
            CloseHandle(copy);
        }
    const double plain_after_ms = plain_copy(saved / L"game.db", root / L"plain copy.db");
    const double plain_ms = (plain_before_ms + plain_after_ms) / 2;

    const double copy_ms = copy_ended - copy_started;
    std::printf("A planned restart of a slot whose stand-in server ends on Ctrl+C, with /backups 1 and a world of\n"
                "%llu MB; its RCON never answers, so the stop request's shutdown is given up after five seconds\n"
                "on a worker thread and Ctrl+C follows. A probe thread sends the window WM_NULL every 10 ms and\n"
                "times the answer. The copy, each file flushed to disk, is timed from the backup's temporary\n"
                "folder appearing to its final name appearing, polled every 10 ms; the baseline is a CopyFileW\n"
                "of the same world, the mean of one before and one after the restart (%.0f ms and %.0f ms),\n"
                "each flushed to disk afterwards.\n",
                static_cast<unsigned long long>(world_bytes >> 20), plain_before_ms, plain_after_ms);
    table_header("baseline");
    table_row("longest unanswered message, warning to an RCON server that never answers",
              probe.longest(in_game_warning), 100, "ms", 1);
    table_row("longest unanswered message, RCON shutdown, stop and copy", probe.longest(stopping_and_copying), 100, "ms", 1);
    table_row("the world's copy against a plain CopyFileW", copy_ms, plain_ms, "ms", 0);
    std::printf("\nThe RCON warning %s after its five seconds.\n",
                warning_failed ? "was given up, as it should be," : "did NOT fail as expected");
    std::printf("The baseline of the first two rows is the goal of 100 ms. After the copy, while the batch file\n"
                "ran (its wait of up to a second), the longest was %.0f ms; before the restart, when the\n"
                "slot's first tick ran the batch file, %.0f ms. Log: %s.\n",
                probe.longest(after), probe.longest(before), backed_up ? "backed up" : "the backup failed");
    return 0;
}
