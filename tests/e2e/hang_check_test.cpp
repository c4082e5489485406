// Hang checks with the real clock: a console stand-in that answers A2S_INFO at its
// -QueryPort= until a file beside it silences it, watched with /hangcheck 2.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver.h"

namespace e2e {
namespace {

// A server that answers is said ready; silent for two minutes it is hung: said,
// asked to stop (Ctrl+C), started again through its batch file, and ready again
// once it answers.
TEST(HangCheck, AServerThatStopsAnsweringIsRestartedAndReadyAgain) {
    running_tool t;
    const path& root = t.folder.root();
    const std::wstring name = unique_server_name();
    const processes_ended_at_exit cleanup{name};
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), root / name);
    const int port = 28000 + static_cast<int>(GetCurrentProcessId() % 1000);
    write_batch(root / L"StartServer1.bat",
                {"start \"\" \"" + ascii(name) + "\" -log -QueryPort=" + std::to_string(port)});
    ASSERT_TRUE(t.start_with(L"/watch1 " + name + L" 1 /hangcheck 2"));
    const std::wstring ready = L"进程一服务端已就绪: 玩家 3/40 ";
    ASSERT_TRUE(wait_until([&] { return has_line_starting(t.log, ready); }, 90000)) << list_text(t.log);
    const DWORD first = server_process(name, root);
    ASSERT_NE(first, 0u);

    write_file(root / L"silent.txt", "");
    ASSERT_TRUE(wait_until([&] { return has_line_starting(t.log, L"进程一无响应重启完成 "); }, 300000)) << list_text(t.log);
    for (const wchar_t* line : {L"进程一服务端已2分钟无应答,重新启动 ", L"进程一无响应重启: 正在关闭服务端 ",
                                L"进程一无响应重启: 已向服务端控制台发送Ctrl+C "})
        EXPECT_TRUE(has_line_starting(t.log, line)) << list_text(t.log);
    EXPECT_FALSE(has_line_starting(t.log, L"进程一将在")) << "no warnings";
    EXPECT_FALSE(has_line_starting(t.log, L"进程一存档已备份")) << "no backup";
    EXPECT_TRUE(wait_until([&] { return server_process(name, root) && server_process(name, root) != first; }));

    std::filesystem::remove(root / L"silent.txt");
    EXPECT_TRUE(wait_until([&] { return count_lines_starting(t.log, ready) == 2; }, 90000)) << list_text(t.log);
    EXPECT_EQ(count_lines_starting(t.log, L"进程一服务端已2分钟无应答"), 1u);
}

}  // namespace
}  // namespace e2e
