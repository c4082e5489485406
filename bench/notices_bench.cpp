// Notices to a webhook whose server never answers: how long the window leaves a
// message unanswered (a probe sends it one every 10 ms) while the notices' worker
// waits out its posts and retries. The server is held by this program: it accepts
// each connection, reads the request and answers nothing. The goal, as for the
// world's copy, is 100 ms.
#include <windows.h>

#include <cstdio>
#include <string>

#include "../tests/e2e/driver.h"
#include "answer_probe.h"
#include "bench_report.h"
#include "silent_ports.h"

namespace {

using namespace e2e;

constexpr double probe_seconds = 100;

}  // namespace

int main() {
    temp_folder folder(L"notices-bench");
    const path& root = folder.root();
    lay_out_server_root(root);
    const int port = 29500 + static_cast<int>(GetCurrentProcessId() % 400);
    const silent_ports web(0, port);
    // The slot finds no server at its start: a crash line, sent with the start
    // message. The server it starts then runs on: no batch file runs during the
    // phase, whose wait of up to a second is the window's by design.
    const std::wstring server = unique_server_name();
    const processes_ended_at_exit cleanup{server};
    copy_stand_in_server(root, server);
    write_batch(root / L"StartServer1.bat", {"start \"\" \"" + ascii(server) + "\""});
    tool_process tool(root / L"ConanDeploy.exe", root,
                      L"/watch1 " + server + L" 1 /webhook http://127.0.0.1:" + std::to_wstring(port) +
                          L"/api/webhooks/1/bench");
    const HWND window = tool.wait_for_shown_window();
    if (!window) return std::printf("the tool did not start\n"), 1;
    const HWND log = find_control(window, control::日志框);

    enum phase { outside, posting, phases };
    answer_probe<phases> probe(window);
    wait_until([&] { return has_line_starting(log, L"检测到进程一服务端崩溃"); }, 30000);
    Sleep(2000);
    const int connections_before = web.connections();
    probe.enter(posting);
    Sleep(static_cast<DWORD>(probe_seconds * 1000));
    probe.enter(outside);
    probe.stop();
    const bool failure_said = has_line_starting(log, L"Discord通知发送失败,稍后重试");

    std::printf("One slot with /webhook to a server this program holds, which accepts each connection, reads\n"
                "the request and never answers. The slot's start finds no server (a crash line, gathered with\n"
                "the start message into one message) and starts one that runs on. The tool's worker waits 10 s\n"
                "for the answer, then tries again 30 s and 1 minute later. A probe thread sends the window\n"
                "WM_NULL every 10 ms and times the answer, for %.0f s from just after the crash line.\n"
                "Meanwhile %d posts reached the server; the failure line was %s.\n",
                probe_seconds, web.connections() - connections_before, failure_said ? "said" : "NOT said");
    table_header("goal");
    table_row("longest unanswered message, posts never answered", probe.longest(posting), 100, "ms", 1);
    std::printf("\nBefore the phase (the slot's start, with the batch file's wait of up to a second) the longest\n"
                "was %.0f ms.\n", probe.longest(outside));
    return 0;
}
