// Start-up: the check for the server executable beside the tool, its one message
// box before the window, the deferred close, and the exit code.
#include <gtest/gtest.h>

#include "driver.h"

namespace e2e {
namespace {

const std::wstring title = L"信息：";
const std::wstring found_notice = L"为避免带来不必要的麻烦,请仔细阅读使用说明!";
const std::wstring missing_notice = L"未找到ConanSandboxServer.exe，请将本程序放置服务端根目录!";

// The start-up box: its title and text, shown while the window is still hidden.
std::optional<message_box> expect_startup_box(const tool_process& tool, const std::wstring& text) {
    const auto box = tool.wait_for_message_box();
    EXPECT_TRUE(box.has_value()) << "no start-up box; the tool " << tool.status();
    if (!box) return box;
    EXPECT_EQ(box->title, title);
    EXPECT_EQ(box->text, text);
    EXPECT_FALSE(box->main_window_visible) << "the window shows only after the box";
    return box;
}

// Waits for the tool to end and fails on any further message box meanwhile.
std::optional<DWORD> exit_code_without_more_boxes(const tool_process& tool) {
    std::optional<DWORD> code;
    wait_until([&] {
        EXPECT_FALSE(tool.open_message_box().has_value()) << "a second message box";
        return (code = tool.wait_for_exit(0)).has_value();
    });
    return code;
}

std::wstring repeated(std::wstring_view part, int times) {
    std::wstring text;
    while (times-- > 0) text += part;
    return text;
}

struct server_root_case {
    const char* what;
    std::wstring folder;  // below the temporary folder
    bool server_executable_is_directory;
};

const server_root_case found_cases[] = {
    {"plain folder", L"server", false},
    {"a directory named like the server executable", L"server", true},
    // 乗 is 81 5C in code page 936; a byte-wise search would split the name there.
    {"folder with Chinese and a 5C second byte", L"服务端乗 1", false},
    // Under 260 characters but over 260 bytes in code page 936, as a Chinese
    // folder name readily is: a 260-byte module path buffer would cut it.
    {"path over 260 bytes in code page 936", repeated(L"服务器", 30) + L"\\" + repeated(L"端口", 25),
     false},
};

TEST(Startup, WithTheServerExecutableOneNoticeThenTheWindow) {
    for (const server_root_case& c : found_cases) {
        SCOPED_TRACE(c.what);
        temp_folder temp(c.folder);
        temp_folder elsewhere(L"elsewhere");
        lay_out_server_root(temp.root(), !c.server_executable_is_directory);
        if (c.server_executable_is_directory)
            std::filesystem::create_directory(temp.root() / L"ConanSandboxServer.exe");
        const auto before = files_below(temp.root());

        tool_process tool(temp.root() / L"ConanDeploy.exe", elsewhere.root());
        const auto box = expect_startup_box(tool, found_notice);
        ASSERT_TRUE(box.has_value());
        EXPECT_FALSE(box->main_window_enabled) << "the box is task-modal";
        ASSERT_TRUE(press_ok(*box));

        const HWND window = tool.wait_for_shown_window();
        ASSERT_NE(window, nullptr);
        Sleep(300);
        EXPECT_FALSE(tool.open_message_box().has_value()) << "exactly one box";
        EXPECT_EQ(list_lines(find_control(window, control::日志框)).size(), 2u) << "welcome lines only";

        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(tool.wait_for_exit(), std::optional<DWORD>(0));
        EXPECT_EQ(files_below(temp.root()), before) << "exit writes nothing";
    }
}

TEST(Startup, WithoutTheServerExecutableOneBoxThenCloseAndExitZero) {
    struct missing_case {
        const char* what;
        bool current_directory_has_one;  // the check must look beside the tool, not here
    };
    for (const missing_case c : {missing_case{"missing", false},
                                 missing_case{"only in the current directory", true}}) {
        SCOPED_TRACE(c.what);
        temp_folder temp;
        temp_folder elsewhere(L"elsewhere");
        lay_out_server_root(temp.root(), false);
        if (c.current_directory_has_one)
            copy_stand_in_server(elsewhere.root(), L"ConanSandboxServer.exe");
        const auto before = files_below(temp.root());

        tool_process tool(temp.root() / L"ConanDeploy.exe", elsewhere.root());
        const auto box = expect_startup_box(tool, missing_notice);
        ASSERT_TRUE(box.has_value());
        ASSERT_TRUE(press_ok(*box));

        EXPECT_EQ(exit_code_without_more_boxes(tool), std::optional<DWORD>(0));
        EXPECT_EQ(files_below(temp.root()), before) << "nothing is written";
    }
}

const std::wstring usage =
    L"\n用法: /watch1 进程名 秒数 … /watch4 进程名 秒数 /restart1 时:分[,时:分…] … /restart4 时:分 /backups 份数 /stopgrace 秒数 /log 文件名"
    L" /steamcmd 路径 /updatecheck 分钟 /updatelead 分钟 /hangcheck 分钟 /crashloop 次数 /webhook 网址 /webhookevents 事件";

struct unusable_case {
    const wchar_t* arguments;
    const wchar_t* named;  // the argument the box names
};

const unusable_case unusable_cases[] = {
    {L"/log w.log /watch5 x 10", L"/watch5"},
    {L"/log w.log /watch1 x", L"/watch1"},
    {L"/watch1 x /log w.log", L"/watch1"},
    {L"/log w.log /watch1 a 1 /WATCH1 b 2", L"/WATCH1"},
    {L"/watch1 x.exe 10 /restart1 04:00 /restart2 05:00", L"/restart2"},
    {L"/watch1 x.exe 10 /steamcmd steamcmd\\steamcmd.exe /updatecheck 60", L"steamcmd\\steamcmd.exe"},  // no such file
};

TEST(StartupSwitches, ACommandLineThatCannotBeUsedGetsOneBoxAndNothingStarts) {
    for (const unusable_case& c : unusable_cases) {
        SCOPED_TRACE(c.arguments);
        temp_folder temp;
        lay_out_server_root(temp.root());
        write_file(temp.root() / L"StartServer1.bat", "@echo off\r\n");
        const auto before = files_below(temp.root());

        tool_process tool(temp.root() / L"ConanDeploy.exe", temp.root(), c.arguments);
        const auto box = expect_startup_box(tool, L"命令行参数无效,请检查: " + std::wstring(c.named) + usage);
        ASSERT_TRUE(box.has_value());
        ASSERT_TRUE(press_ok(*box));
        const HWND window = tool.wait_for_shown_window();
        ASSERT_NE(window, nullptr);
        for (control button : {control::启动监控1, control::启动监控2, control::启动监控3, control::启动监控4})
            EXPECT_EQ(window_text(find_control(window, button)), L"启动监控");
        EXPECT_EQ(list_lines(find_control(window, control::日志框)).size(), 2u);
        EXPECT_FALSE(tool.open_message_box().has_value());
        EXPECT_EQ(files_below(temp.root()), before) << "no log file";
    }
}

TEST(StartupSwitches, WithoutTheServerExecutableItsBoxTheCloseAndNothingStarted) {
    temp_folder temp;
    lay_out_server_root(temp.root(), false);
    write_file(temp.root() / L"StartServer1.bat", "@echo off\r\necho ran>> ran1.txt\r\n");
    const auto before = files_below(temp.root());
    tool_process tool(temp.root() / L"ConanDeploy.exe", temp.root(), L"/watch1 absent.exe 0.2 /log w.log");
    const auto box = expect_startup_box(tool, missing_notice);
    ASSERT_TRUE(box.has_value());
    ASSERT_TRUE(press_ok(*box));
    EXPECT_EQ(exit_code_without_more_boxes(tool), std::optional<DWORD>(0));
    EXPECT_EQ(files_below(temp.root()), before) << "no log file, no batch file run";
}

// A second copy in the same folder only brings the first one's window back; a copy
// in another folder is a tool of its own.
TEST(StartupOneCopy, ASecondCopyInTheSameFolderBringsTheFirstToTheFront) {
    temp_folder temp;
    lay_out_server_root(temp.root());
    tool_process first(temp.root() / L"ConanDeploy.exe", temp.root());
    const HWND window = start_past_startup_box(first);
    ASSERT_NE(window, nullptr);

    temp_folder elsewhere(L"other server");
    lay_out_server_root(elsewhere.root());
    tool_process other(elsewhere.root() / L"ConanDeploy.exe", elsewhere.root());
    ASSERT_NE(start_past_startup_box(other), nullptr) << "a copy in another folder starts as usual";

    // The same folder by another name of it: a scheduled task and a double click
    // through a mapped drive must not give two copies.
    const std::optional<path> other_name = other_name_of(temp.root());
    ASSERT_TRUE(other_name.has_value());
    ASSERT_NE(other_name->wstring(), temp.root().wstring());
    const auto before = files_below(temp.root());
    for (const auto& [folder, arguments] : {std::pair{temp.root(), L""},
                                            std::pair{temp.root(), L"/watch1 absent.exe 1 /log w.log"},
                                            std::pair{*other_name, L"/watch1 absent.exe 1 /log w.log"}}) {
        SCOPED_TRACE(folder.wstring() + L" " + arguments);
        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(wait_until([&] { return IsIconic(window) != FALSE; }));
        tool_process second(folder / L"ConanDeploy.exe", folder, arguments);
        EXPECT_EQ(exit_code_without_more_boxes(second), std::optional<DWORD>(0));
        EXPECT_TRUE(wait_until([&] { return !IsIconic(window) && GetForegroundWindow() == window; }))
            << "the first copy's window is restored and in front";
        EXPECT_EQ(files_below(temp.root()), before) << "the second copy wrote nothing";
    }
    EXPECT_EQ(window_text(find_control(window, control::启动监控1)), L"启动监控");
}

}  // namespace
}  // namespace e2e
