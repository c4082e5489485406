// A server update with the real clock and the stand-in steamcmd: how long the
// window leaves a message unanswered (a probe sends it one every 10 ms) while
// steamcmd answers a check, and while the update restart stops the server and
// steamcmd updates the install, printing 200,000 progress lines at once through
// the pipe, until it has written the manifest. The batch files' runs, with their
// wait of up to a second, fall outside both phases. The goal, as for the world's
// copy, is 100 ms.
#include <windows.h>

#include <cstdio>

#include "../tests/e2e/driver.h"
#include "answer_probe.h"
#include "bench_report.h"

namespace {

using namespace e2e;

constexpr int progress_lines = 200000;


}  // namespace

int main() {
    temp_folder folder(L"update-bench");
    const path& root = folder.root();
    lay_out_server_root(root);
    const path steamcmd = root / L"steamcmd";
    std::filesystem::create_directories(steamcmd);
    std::filesystem::copy_file(built_file(L"stand_in_steamcmd.exe"), steamcmd / L"steamcmd.exe");
    write_file(steamcmd / L"app_info.txt",
               "\"443030\"\r\n{\r\n\t\"depots\"\r\n\t{\r\n\t\t\"branches\"\r\n\t\t{\r\n\t\t\t\"public\"\r\n\t\t\t{\r\n"
               "\t\t\t\t\"buildid\"\t\t\"200\"\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n}\r\n");
    write_file(steamcmd / L"progress_lines.txt", std::to_string(progress_lines));
    write_file(root / L"steamapps/appmanifest_443030.acf", "\"AppState\"\n{\n\t\"buildid\"\t\t\"100\"\n}\n");
    write_file(root / L"stand_in_update.txt", "200");
    const std::wstring server = L"UpdateBench" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), root / server);
    write_batch(root / L"StartServer1.bat", {"start \"\" \"" + ascii(server) + "\" -log"});
    const processes_ended_at_exit cleanup{server};
    tool_process tool(root / L"ConanDeploy.exe", root,
                      L"/watch1 " + server + L" 1 /steamcmd steamcmd\\steamcmd.exe /updatecheck 10 /updatelead 1");
    const HWND window = tool.wait_for_shown_window();
    if (!window) return std::printf("the tool did not start\n"), 1;
    const HWND log = find_control(window, control::日志框);

    enum phase { outside, checking, updating, phases };
    answer_probe<phases> probe(window);

    // The first check starts a minute after the tool; the slot's first start, with
    // the batch file's wait, is over a moment after its server shows.
    wait_until([&] { return !processes_named(server).empty(); }, 30000);
    Sleep(1000);
    probe.enter(checking);
    const double check_started = now_ms();
    wait_until([&] { return has_line_starting(log, L"发现服务端更新"); }, 200000);
    const double check_ms = now_ms() - check_started;
    probe.enter(outside);
    wait_until([&] { return has_line_starting(log, L"进程一更新重启: 正在关闭服务端"); }, 200000);
    probe.enter(updating);
    // Until steamcmd has written the manifest: read from the file, not the window,
    // so that the phase ends before the tool's next tick can run a batch file.
    const path manifest = root / L"steamapps/appmanifest_443030.acf";
    wait_until([&] { return read_file(manifest).find("\"200\"") != std::string::npos; }, 600000);
    probe.enter(outside);
    wait_until([&] { return has_line_starting(log, L"服务端已更新") || has_line_starting(log, L"服务端更新失败"); },
               60000);
    wait_until([&] { return has_line_starting(log, L"进程一更新重启完成"); }, 60000);
    probe.stop();
    const bool updated = has_line_starting(log, L"服务端已更新: 200");

    std::printf("One slot whose stand-in server ends on Ctrl+C, with /steamcmd, /updatecheck 10 and /updatelead 1;\n"
                "the stand-in steamcmd answers the check with a newer build and, updating, prints %d progress\n"
                "lines at once, then waits two seconds. A probe thread sends the window WM_NULL every 10 ms and\n"
                "times the answer. The check's phase runs from just after the slot's first start (the check\n"
                "comes a minute later) to the line of the build found; the update's from the restart's first\n"
                "line until the stand-in has written the new build into the manifest (read from the file).\n",
                progress_lines);
    table_header("goal");
    table_row("longest unanswered message, the check", probe.longest(checking), 100, "ms", 1);
    table_row("longest unanswered message, the stop and the update", probe.longest(updating), 100, "ms", 1);
    std::printf("\nOutside both phases (the batch files' runs among them, with their wait of up to a second) the\n"
                "longest was %.0f ms. The check's phase lasted %.0f s. Log: %s.\n",
                probe.longest(outside), check_ms / 1000, updated ? "updated to 200" : "the update FAILED");
    return 0;
}
