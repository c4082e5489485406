// Planned restarts with the real clock: a restart planned a minute or two ahead,
// stand-in servers with consoles (one ends cleanly on Ctrl+C and saves its world
// on the way, the others ignore it), the world backed up while they are down, and
// a slot stopped by its button in the middle of its restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "driver.h"
#include "rcon_stand_in.h"
#include "restarts/rcon.h"

namespace e2e {
namespace {

constexpr int grace_seconds = 15;

// A copy of the console stand-in under a name of its own.
std::wstring console_server(const path& folder) {
    const std::wstring name = unique_server_name();
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), folder / name);
    return name;
}

// "2026-12-12_0400", as the backup is named.
std::wstring backup_of(const SYSTEMTIME& t) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d_%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

// The slot's own lines (those that start with its word), without time stamps.
std::vector<std::wstring> lines_of(const std::vector<std::wstring>& log, const std::wstring& word) {
    std::vector<std::wstring> own;
    for (const std::wstring& line : log)
        if (starts_with(line, word)) own.push_back(line.substr(0, line.rfind(L' ') + 1));
    return own;
}

std::vector<path> names_in(const path& folder) {
    std::vector<path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

// A console program in a console of its own, as a batch file's "start" gives it.
DWORD started_in_console(const path& folder, const std::wstring& program) {
    wchar_t system_folder[MAX_PATH];
    GetSystemDirectoryW(system_folder, MAX_PATH);
    std::wstring command_line = L"cmd.exe /c start \"\" \"" + program + L"\" -log";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW((std::wstring(system_folder) + L"\\cmd.exe").c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &started))
        return 0;
    WaitForSingleObject(started.hProcess, 5000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    DWORD id = 0;
    wait_until([&] { return (id = server_process(program, folder)) != 0; });
    return id;
}

// Four slots with /stopgrace 15: one server saves its world for 30 s after Ctrl+C
// and is waited for, one ends only by force, one slot is stopped in the middle, and
// one server comes back at once whenever it is ended (its batch file starts it
// again): that restart fails without a backup or a second server. The two worlds
// backed up in the same minute are both whole, each in its own folder. A server of
// slot 1's name in another folder is left alone throughout.
TEST(PlannedRestart, StopsTheServersBacksUpTheWorldAndStartsThemAgain) {
    running_tool t;
    const path& root = t.folder.root();
    const std::wstring clean = console_server(root), stubborn = console_server(root), stopped = console_server(root),
                       returning = console_server(root);
    const processes_ended_at_exit clean_cleanup{clean}, stubborn_cleanup{stubborn}, stopped_cleanup{stopped},
        returning_cleanup{returning};
    write_batch(root / L"StartServer1.bat",
                {"start \"\" \"" + ascii(clean) + "\" -log --save-to ConanSandbox\\Saved\\game.db --save-for 30"});
    write_batch(root / L"StartServer2.bat", {"start \"\" \"" + ascii(stubborn) + "\" -log --ignore-ctrl-c -userdir=Two"});
    write_batch(root / L"StartServer3.bat", {"start \"\" \"" + ascii(stopped) + "\" -log --ignore-ctrl-c -userdir=Three"});
    write_batch(root / L"StartServer4.bat",
                {"set runs=0", ":again", "set /a runs+=1",
                 "start \"\" /wait \"" + ascii(returning) + "\" -log --ignore-ctrl-c -userdir=Four",
                 "if %runs% lss 2 goto again"});
    const temp_folder elsewhere(L"neighbour");
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), elsewhere.root() / clean);
    const DWORD neighbour = started_in_console(elsewhere.root(), clean);
    ASSERT_NE(neighbour, 0u);
    const path saved = root / L"ConanSandbox/Saved", saved_two = root / L"ConanSandbox/Two/Saved";
    write_file(saved / L"game.db", "world one\r\n");
    write_file(saved / L"game.db-wal", "its log\r\n");
    write_file(saved / L"game_backup_3.db", "the game's own copy\r\n");
    write_file(saved / L"notes.txt", "not the world\r\n");
    write_file(saved_two / L"game.db", "world two\r\n");
    const path backups = root / L"ConanDeployBackups";
    for (const wchar_t* old : {L"2020-01-01_0400", L"2020-01-02_0400", L"keep me", L"2020-01-05_0400.partial"})
        write_file(backups / old / L"game.db", "old");

    const SYSTEMTIME restart = minute_for_a_planned_restart();
    const std::wstring at = hh_mm(restart), backup = backup_of(restart);
    ASSERT_TRUE(t.start_with(L"/watch1 " + clean + L" 1 /restart1 " + at + L" /watch2 " + stubborn + L" 1 /restart2 " +
                             at + L" /watch3 " + stopped + L" 1 /restart3 " + at + L" /watch4 " + returning +
                             L" 1 /restart4 " + at + L" /backups 2 /stopgrace " + std::to_wstring(grace_seconds)));
    // The first ticks find them missing and start them.
    const auto all_run = [&] {
        return server_process(clean, root) && processes_named(stubborn).size() == 1 &&
               processes_named(stopped).size() == 1 && processes_named(returning).size() == 1;
    };
    ASSERT_TRUE(wait_until(all_run));
    const DWORD stubborn_id = processes_named(stubborn)[0], stopped_id = processes_named(stopped)[0],
                returning_id = processes_named(returning)[0];

    const auto last_of = [&](const std::wstring& word) {
        const auto own = lines_of(list_lines(t.log), word);
        return own.empty() ? std::wstring() : own.back();
    };
    const std::wstring ctrl_c = L"定时重启: 已向服务端控制台发送Ctrl+C ";
    // Slot 3 is stopped by its button while it waits for its server to end.
    ASSERT_TRUE(wait_until([&] { return last_of(L"进程三") == L"进程三" + ctrl_c; }, 240000));
    click(t[control::启动监控3]);
    // Closing the window now would leave the servers down: the operator is asked, and 否 keeps the tool.
    PostMessageW(t.window, WM_CLOSE, 0, 0);
    const auto question = t.tool->wait_for_message_box();
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->text, L"进程一定时重启进行中,现在退出,服务端将不会重新启动。仍要退出吗?");
    PostMessageW(GetDlgItem(question->handle, IDNO), BM_CLICK, 0, 0);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(question->handle); }));
    EXPECT_TRUE(IsWindow(t.window)) << "否 keeps the tool running";
    const std::wstring failed = L"进程四定时重启失败: 服务端未能结束,未备份,未重新启动 ";
    ASSERT_TRUE(wait_until([&] {
        return last_of(L"进程一") == L"进程一定时重启完成 " && last_of(L"进程二") == L"进程二定时重启完成 " &&
               last_of(L"进程三") == L"进程三停止监控成功! " && last_of(L"进程四") == failed;
    }, 120000)) << list_text(t.log);

    const auto forced = [&](const std::wstring& word, DWORD id) {
        return word + L"定时重启: 服务端" + std::to_wstring(grace_seconds) + L"秒内未退出,已强制结束(进程号 " +
               std::to_wstring(id) + L") ";
    };
    const std::wstring rcon_off = L"RCON通知失败: 未启用RCON ";  // no Game.ini here enables it
    const auto first_lines = [&](const std::wstring& word) {
        return std::vector<std::wstring>{word + L"启动监控成功! ", word + L"定时重启时间: " + at + L" ",
                                         word + L"将在1分钟后定时重启 ", word + rcon_off, word + L"定时重启: 正在关闭服务端 ",
                                         word + ctrl_c};
    };
    const auto with = [](std::vector<std::wstring> lines, std::initializer_list<std::wstring> more) {
        lines.insert(lines.end(), more);
        return lines;
    };
    EXPECT_EQ(lines_of(list_lines(t.log), L"进程一"),
              with(first_lines(L"进程一"), {L"进程一定时重启: 存档仍在写入,继续等待 ",
                                            L"进程一存档已备份: ConanDeployBackups\\" + backup + L" ",
                                            L"进程一定时重启完成 "}))
        << "its world written past the grace: waited for, not ended";
    EXPECT_EQ(lines_of(list_lines(t.log), L"进程二"),
              with(first_lines(L"进程二"), {forced(L"进程二", stubborn_id),
                                            L"进程二存档已备份: ConanDeployBackups\\Two\\" + backup + L" ",
                                            L"进程二定时重启完成 "}));
    EXPECT_EQ(lines_of(list_lines(t.log), L"进程三"),
              with(first_lines(L"进程三"), {L"进程三定时重启进行中,当前步骤完成后停止监控,服务端不会重新启动 ",
                                            forced(L"进程三", stopped_id), L"进程三停止监控成功! "}))
        << "stopped once its server was down: no backup, no start";
    EXPECT_EQ(lines_of(list_lines(t.log), L"进程四"), with(first_lines(L"进程四"), {forced(L"进程四", returning_id), failed}))
        << "the server was back before the slot looked again";
    EXPECT_FALSE(std::filesystem::exists(backups / L"Four")) << "no backup";
    EXPECT_EQ(processes_named(returning).size(), 1u) << "no second server";
    EXPECT_EQ(window_text(t[control::启动监控4]), L"停止监控") << "it goes on watching";
    EXPECT_EQ(server_process(clean, elsewhere.root()), neighbour) << "the other folder's server was left alone";
    EXPECT_EQ(window_text(t[control::启动监控3]), L"启动监控");
    EXPECT_TRUE(processes_named(stopped).empty());
    const auto log = list_lines(t.log);
    EXPECT_EQ(std::ranges::count_if(log, [](const std::wstring& line) { return starts_with(line, L"检测到"); }), 4)
        << "the first start of each, and no crash during the restart";

    EXPECT_EQ(read_file(saved / L"game.db"), "world one\r\nsaved\r\n") << "stopped cleanly: the world was saved";
    const path copy = backups / backup;
    EXPECT_EQ(names_in(copy), (std::vector<path>{L"game.db", L"game.db-wal"}));
    EXPECT_EQ(read_file(copy / L"game.db"), "world one\r\nsaved\r\n") << "backed up after the save";
    EXPECT_EQ(read_file(copy / L"game.db-wal"), "its log\r\n");
    EXPECT_EQ(names_in(backups), (std::vector<path>{L"2020-01-02_0400", backup, L"Two", L"keep me"}))
        << "the two newest backups, a partial copy removed, and nothing else touched";
    EXPECT_EQ(names_in(backups / L"Two"), std::vector<path>{backup}) << "-userdir=Two's world, in its own folder";
    EXPECT_EQ(read_file(backups / L"Two" / backup / L"game.db"), "world two\r\n");

    EXPECT_TRUE(wait_until([&] { return server_process(clean, root) && processes_named(stubborn).size() == 1; }))
        << "both run again";
}

// The 1-minute warning and the stop request through each slot's server's RCON, as
// its Game.ini layers and batch file set it. A server that takes the password gets
// the broadcast and then "shutdown", and no Ctrl+C; every failure is said, and the
// stop falls back to one Ctrl+C, without a second login after a refused password.
// The slot whose RCON is off is stopped and started by its button first: its plan
// stays with it.
TEST(PlannedRestart, PlayersAreWarnedAndServersStoppedThroughRcon) {
    running_tool t;
    const path& root = t.folder.root();
    write_file(root / L"conanSandbox/config/DefaultGame.ini", "[RconPlugin]\r\nRconEnabled=True\r\n");
    const rcon_stand_in answering("right", rcon_manner::answers);
    const int nobody = unused_port();
    const std::string answering_port = std::to_string(answering.port());
    struct slot_case {
        std::string game_ini;
        std::vector<std::wstring> stop_lines;  // after the warning's own line and "正在关闭服务端"
        std::wstring warned;
    };
    const std::wstring ctrl_c = L"定时重启: 已向服务端控制台发送Ctrl+C ";
    const std::wstring cannot_connect = L"无法连接127.0.0.1:" + std::to_wstring(nobody) + L" ";
    const slot_case cases[] = {
        {"RconPassword=right\r\nRconPort=" + answering_port, {L"定时重启: 已通过RCON请求服务端关闭 "},
         L"已通过RCON通知玩家: 1分钟后重启 "},
        {"RconPassword=wrong\r\nRconPort=" + answering_port, {L"RCON关闭请求失败: 密码错误 ", ctrl_c},
         L"RCON通知失败: 密码错误 "},
        {"RconPassword=right\r\nRconPort=" + std::to_string(nobody), {L"RCON关闭请求失败: " + cannot_connect, ctrl_c},
         L"RCON通知失败: " + cannot_connect},
        {"RconEnabled=False", {ctrl_c}, L"RCON通知失败: 未启用RCON "},
    };
    const SYSTEMTIME restart = minute_for_a_planned_restart();
    std::wstring arguments;
    std::vector<std::wstring> servers;
    std::vector<processes_ended_at_exit> cleanups;
    cleanups.reserve(std::size(cases));  // no copy of one may end its processes early
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const std::wstring number = std::to_wstring(row + 1);
        servers.push_back(console_server(root));
        cleanups.push_back({servers.back()});
        const std::string user_dir = "Slot" + std::to_string(row + 1);
        write_batch(root / (L"StartServer" + number + L".bat"),
                    {"start \"\" \"" + ascii(servers.back()) + "\" -log -userdir=" + user_dir + " --save-to ctrl-c" +
                     ascii(number) + ".txt"});
        write_file(root / L"ConanSandbox" / user_dir / L"Saved/Config/WindowsServer/Game.ini",
                   "[RconPlugin]\r\n" + cases[row].game_ini + "\r\n");
        arguments += L" /watch" + number + L" " + servers.back() + L" 1 /restart" + number + L" " + hh_mm(restart);
    }
    ASSERT_TRUE(t.start_with(arguments + L" /stopgrace 30"));
    ASSERT_TRUE(wait_until([&] { return list_lines(t.log).size() >= 2 + 2 * std::size(cases); }));
    click(t[control::启动监控4]);
    ASSERT_TRUE(wait_until([&] { return window_text(t[control::启动监控4]) == L"启动监控"; }));
    click(t[control::启动监控4]);

    const std::wstring words[] = {L"进程一", L"进程二", L"进程三", L"进程四"};
    const auto finished = [&] {
        const auto log = list_lines(t.log);
        return std::ranges::all_of(words, [&](const std::wstring& word) {
            const auto own = lines_of(log, word);
            return !own.empty() && own.back() == word + L"定时重启完成 ";
        });
    };
    // The server that RCON asked to shut down does so, as the game's would.
    ASSERT_TRUE(wait_until([&] {
        const auto commands = answering.commands();
        return std::ranges::find(commands, "shutdown") != commands.end();
    }, 240000)) << list_text(t.log);
    for (DWORD id : processes_named(servers[0])) end_process(id);
    ASSERT_TRUE(wait_until(finished, 60000)) << list_text(t.log);

    const auto log = list_lines(t.log);
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(row + 1);
        const std::wstring& word = words[row];
        std::vector<std::wstring> expected{word + L"启动监控成功! ", word + L"定时重启时间: " + hh_mm(restart) + L" "};
        if (row == 3)  // stopped and started again: its plan logged again
            expected.insert(expected.end(), {word + L"停止监控成功! ", word + L"启动监控成功! ",
                                             word + L"定时重启时间: " + hh_mm(restart) + L" "});
        expected.insert(expected.end(), {word + L"将在1分钟后定时重启 ", word + cases[row].warned,
                                         word + L"定时重启: 正在关闭服务端 "});
        for (const std::wstring& line : cases[row].stop_lines) expected.push_back(word + line);
        expected.push_back(word + L"定时重启完成 ");
        EXPECT_EQ(lines_of(log, word), expected);
    }
    EXPECT_EQ(answering.commands(), (std::vector<std::string>{"broadcast " + rcon_warning_text(1, false), "shutdown"}));
    EXPECT_EQ(answering.logins(), 3) << "slot 1 twice, slot 2 once: its refused password is not tried again";
    EXPECT_FALSE(std::filesystem::exists(root / L"ctrl-c1.txt")) << "no Ctrl+C after the shutdown";
    for (const wchar_t* noted : {L"ctrl-c2.txt", L"ctrl-c3.txt", L"ctrl-c4.txt"})
        EXPECT_EQ(read_file(root / noted), "saved\r\n") << "one Ctrl+C, a clean end";
}

}  // namespace
}  // namespace e2e
