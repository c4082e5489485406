// ConanDeploy.ini beside the tool: what the switches do, for an operator who only
// double-clicks. Started without arguments, the file's slots watch and its log
// file is written; a bad line gets one box and nothing starts; a switch on the
// command line goes beside it; a change is said; the system menu writes the
// sample and opens it in the editor of .ini files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/resources/resource_ids.h"
#include "driver.h"
#include "sample_settings_file.h"

namespace e2e {
namespace {

// A server folder whose StartServer1.bat and StartServer2.bat start their own
// stand-in servers.
struct server_folder {
    temp_folder folder{L"服务端 file"};
    std::wstring first = unique_server_name(), second = unique_server_name();
    processes_ended_at_exit first_ended{first}, second_ended{second};

    server_folder() {
        lay_out_server_root(root());
        for (const auto& [batch, name] : {std::pair{L"StartServer1.bat", first}, std::pair{L"StartServer2.bat", second}}) {
            copy_stand_in_server(root(), name);
            write_batch(root() / batch, {"start \"\" \"" + ascii(name) + "\""});
        }
    }
    const path& root() const { return folder.root(); }
};

// UTF-8 without a byte-order mark, as Notepad saves today, with Chinese in a remark
// and in the log file's name.
TEST(ChoicesFile, StartedWithoutArgumentsTheFileWatchesPlansAndWritesTheLogFile) {
    server_folder f;
    write_file(f.root() / L"ConanDeploy.ini",
               "; \xE6\x88\x91\xE7\x9A\x84\xE8\xAE\xBE\xE7\xBD\xAE\r\n"  // 我的设置
               "[ConanDeploy]\r\nLog=\xE6\x97\xA5\xE5\xBF\x97.txt\r\n\r\n"  // 日志.txt
               "[Slot1]\r\nProcess=" + ascii(f.first) + "\r\nInterval=1\r\nRestart=04:00\r\nWatch=yes\r\n"
               "[slot2]\r\nprocess=" + ascii(f.second) + "\r\ninterval=2\r\n");
    tool_process tool(f.root() / L"ConanDeploy.exe", f.root());
    const HWND window = tool.wait_for_shown_window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(tool.open_message_box()) << "a slot watches: nobody may be at the screen";
    const HWND log = find_control(window, control::日志框);
    ASSERT_TRUE(wait_until([&] { return server_process(f.first, f.root()) != 0; })) << list_text(log);
    const std::vector<std::wstring> lines = list_lines(log);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_TRUE(starts_with(lines[2], L"已读取设置文件: ConanDeploy.ini ")) << list_text(log);
    EXPECT_TRUE(starts_with(lines[3], L"进程一启动监控成功! ")) << list_text(log);
    EXPECT_TRUE(has_line_starting(log, L"进程一定时重启时间: 04:00 ")) << list_text(log);
    const std::string read_line_utf8 = "\xE5\xB7\xB2\xE8\xAF\xBB\xE5\x8F\x96\xE8\xAE\xBE\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6";
    EXPECT_TRUE(wait_until([&] { return read_file(f.root() / L"日志.txt").find(read_line_utf8) != std::string::npos; }))
        << "the file's line reaches the log file";

    // Watch=no, or none: the row is filled and waits for its button.
    EXPECT_EQ(window_text(find_control(window, control::进程列表2)), f.second);
    EXPECT_EQ(window_text(find_control(window, control::检测间隔2)), L"2");
    EXPECT_EQ(window_text(find_control(window, control::启动监控2)), L"启动监控");
    EXPECT_EQ(server_process(f.second, f.root()), 0u);
    click(find_control(window, control::启动监控2));
    EXPECT_TRUE(wait_until([&] { return has_line_starting(log, L"进程二启动监控成功! "); })) << list_text(log);
    EXPECT_TRUE(wait_until([&] { return server_process(f.second, f.root()) != 0; })) << list_text(log);
}

// A switch on the command line goes beside the file's slot, and wins over its keys.
TEST(ChoicesFile, ASwitchGoesBesideTheFileAndWinsOverItsKey) {
    server_folder f;
    write_file(f.root() / L"ConanDeploy.ini", "[Slot1]\r\nProcess=" + ascii(f.first) + "\r\nInterval=1\r\nWatch=yes\r\n"
                                              "[Slot2]\r\nProcess=absent.exe\r\nInterval=30\r\n");
    tool_process tool(f.root() / L"ConanDeploy.exe", f.root(), L"/watch2 " + f.second + L" 1");
    const HWND window = tool.wait_for_shown_window();
    ASSERT_NE(window, nullptr);
    const HWND log = find_control(window, control::日志框);
    EXPECT_TRUE(wait_until([&] { return server_process(f.first, f.root()) && server_process(f.second, f.root()); }))
        << list_text(log);
    EXPECT_EQ(window_text(find_control(window, control::进程列表2)), f.second);
    EXPECT_FALSE(tool.open_message_box());
}

// UTF-16 with its mark, as Notepad's "Unicode".
std::string utf16_file(std::wstring_view text) {
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

struct bad_file_case {
    const char* what;
    std::string bytes;
    std::wstring box;
};

const bad_file_case bad_file_cases[] = {
    {"a value out of range, its line counted past a Chinese remark (code page 936) and a blank",
     "[ConanDeploy]\r\n; \xC3\xBF\xB8\xF4\r\n\r\nUpdateCheck=5\r\n[Slot1]\r\nProcess=x.exe\r\nInterval=1\r\nWatch=yes\r\n",
     L"设置文件ConanDeploy.ini第4行无效: UpdateCheck=5 (10到1440分钟)"},
    {"a need that is not met, in UTF-16", utf16_file(L"[Slot1]\r\nRestart=4:00\r\n"),
     L"设置文件ConanDeploy.ini第2行无效: Restart=4:00 (需要同一节的Process)"},
};

TEST(ChoicesFile, ALineThatCannotBeUsedGetsOneBoxAndNothingStarts) {
    for (const bad_file_case& c : bad_file_cases) {
        SCOPED_TRACE(c.what);
        server_folder f;
        write_file(f.root() / L"ConanDeploy.ini", c.bytes);
        const auto before = files_below(f.root());
        tool_process tool(f.root() / L"ConanDeploy.exe", f.root(), L"/log w.log");
        const auto box = tool.wait_for_message_box();
        ASSERT_TRUE(box) << "no box";
        EXPECT_EQ(box->text, c.box);
        EXPECT_FALSE(box->main_window_visible) << "in place of the start-up box";
        ASSERT_TRUE(press_ok(*box));
        const HWND window = tool.wait_for_shown_window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(list_lines(find_control(window, control::日志框)).size(), 2u) << "nothing from the file or the switches";
        EXPECT_EQ(window_text(find_control(window, control::启动监控1)), L"启动监控");
        EXPECT_FALSE(tool.open_message_box());
        EXPECT_EQ(files_below(f.root()), before) << "no log file, no batch file run, the file as it was";
    }
}

TEST(ChoicesFile, AFileThatCannotBeReadGetsItsBox) {
    server_folder f;
    const path file = f.root() / L"ConanDeploy.ini";
    write_file(file, "[Slot1]\r\n");
    // Held open by another program that shares it with nobody.
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    tool_process tool(f.root() / L"ConanDeploy.exe", f.root());
    const auto box = tool.wait_for_message_box();
    CloseHandle(held);
    ASSERT_TRUE(box) << "no box";
    EXPECT_EQ(box->text, L"无法读取设置文件ConanDeploy.ini: 文件正被其他程序占用");
    ASSERT_TRUE(press_ok(*box));
    EXPECT_NE(tool.wait_for_shown_window(), nullptr);
    EXPECT_FALSE(tool.open_message_box()) << "no start-up box after it";
}

// The editor of .ini files, as the prefix's file association names it, for as long
// as the test runs.
class ini_editor {
public:
    explicit ini_editor(const path& exe) : exe_(exe) {
        RegGetValueW(HKEY_CLASSES_ROOT, L".ini", nullptr, RRF_RT_REG_SZ, nullptr, before_, &before_size_);
        set(L".ini", L"", L"ConanDeployTest.ini");
        set(L"ConanDeployTest.ini\\shell\\open\\command", L"", L"\"" + exe.wstring() + L"\" \"%1\"");
    }
    ~ini_editor() {
        if (before_size_ > sizeof(wchar_t))
            set(L".ini", L"", before_);
        else
            RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".ini", nullptr);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ConanDeployTest.ini");
    }
    // The file it was asked to open; empty until then.
    std::wstring opened() const {
        const std::string bytes = read_file(exe_.parent_path() / L"editor_opened.txt");
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    }

private:
    static void set(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key, *name ? name : nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    path exe_;
    wchar_t before_[256]{};
    DWORD before_size_ = sizeof before_;
};

// The item writes the sample where there is none, the same bytes as the release
// zip's, and opens it; the sample is the tool's own write, no change. An edit, and
// the file deleted, are each said once, at the minute's look after it.
TEST(ChoicesFile, TheMenuWritesTheSampleAndOpensItAndEachChangeIsSaidOnce) {
    running_tool t;
    temp_folder editor_folder(L"editor");
    std::filesystem::copy_file(built_file(L"stand_in_editor.exe"), editor_folder.root() / L"stand_in_editor.exe");
    const ini_editor editor(editor_folder.root() / L"stand_in_editor.exe");
    ASSERT_TRUE(t.start());
    const path file = t.folder.root() / L"ConanDeploy.ini";
    ASSERT_FALSE(std::filesystem::exists(file));

    PostMessageW(t.window, WM_SYSCOMMAND, EDIT_SETTINGS_FILE_COMMAND, 0);
    ASSERT_TRUE(wait_until([&] { return !editor.opened().empty(); })) << "the editor was not started";
    EXPECT_EQ(std::filesystem::path(editor.opened()).filename(), L"ConanDeploy.ini");
    EXPECT_EQ(read_file(file), std::string(sample_settings_file, sizeof sample_settings_file - 1));

    const std::wstring changed = L"设置文件已修改,重新启动ConanDeploy后生效 ";
    Sleep(65000);  // the first look, a minute after the start, sees the sample
    EXPECT_EQ(count_lines_starting(t.log, changed), 0u) << list_text(t.log);
    write_file(file, read_file(file) + "[Slot1]\r\n");
    EXPECT_TRUE(wait_until([&] { return count_lines_starting(t.log, changed) == 1; }, 70000)) << list_text(t.log);
    std::filesystem::remove(file);
    EXPECT_TRUE(wait_until([&] { return count_lines_starting(t.log, changed) == 2; }, 70000)) << list_text(t.log);
    EXPECT_FALSE(t.tool->open_message_box());
}

}  // namespace
}  // namespace e2e
