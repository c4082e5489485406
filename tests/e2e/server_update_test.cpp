// Server updates with the real clock and a stand-in steamcmd: the first check a
// minute after the start, an update restart a minute after a newer build is found
// (/updatelead 1), console stand-ins for the servers.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver.h"

namespace e2e {
namespace {

// The stand-in steamcmd in the folder's steamcmd\, answering with these builds of
// the two branches; a stale cache from a run before lies beside it.
path lay_out_steamcmd(const path& root, const std::string& public_build, const std::string& legacy_build) {
    const path folder = root / L"steamcmd";
    std::filesystem::create_directories(folder / L"appcache");
    std::filesystem::copy_file(built_file(L"stand_in_steamcmd.exe"), folder / L"steamcmd.exe");
    write_file(folder / L"appcache/appinfo.vdf", "stale");
    const auto branch = [](const std::string& name, const std::string& build) {
        return "\t\t\t\"" + name + "\"\r\n\t\t\t{\r\n" +
               (build.empty() ? "" : "\t\t\t\t\"buildid\"\t\t\"" + build + "\"\r\n") + "\t\t\t}\r\n";
    };
    write_file(folder / L"app_info.txt", "\"443030\"\r\n{\r\n\t\"depots\"\r\n\t{\r\n\t\t\"branches\"\r\n\t\t{\r\n" +
                                             branch("public", public_build) +
                                             branch("conan-exiles-legacy", legacy_build) + "\t\t}\r\n\t}\r\n}\r\n");
    return folder;
}

// An install's manifest, and what the stand-in's app_update does to it.
void lay_out_install(const path& folder, const std::string& build, const std::string& branch,
                     const std::string& update_gives) {
    std::string manifest = "\"AppState\"\n{\n\t\"appid\"\t\t\"443030\"\n\t\"buildid\"\t\t\"" + build + "\"\n";
    if (!branch.empty()) manifest += "\t\"MountedConfig\"\n\t{\n\t\t\"BetaKey\"\t\t\"" + branch + "\"\n\t}\n";
    write_file(folder / L"steamapps/appmanifest_443030.acf", manifest + "}\n");
    write_file(folder / L"stand_in_update.txt", update_gives);
}

std::wstring console_server(const path& folder) {
    const std::wstring name = unique_server_name();
    std::filesystem::copy_file(built_file(L"stand_in_console_server.exe"), folder / name);
    return name;
}

std::vector<std::wstring> lines_without_stamps(const std::vector<std::wstring>& log) {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : log) lines.push_back(line.substr(0, line.rfind(L' ') + 1));
    return lines;
}

std::ptrdiff_t index_of(const std::vector<std::wstring>& lines, const std::wstring& line) {
    const auto at = std::ranges::find(lines, line);
    return at == lines.end() ? -1 : at - lines.begin();
}

std::vector<std::string> runs_of(const path& steamcmd) {
    std::vector<std::string> runs;
    const std::string text = read_file(steamcmd / L"runs.txt");
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        runs.push_back(text.substr(at, end - at));
    return runs;
}

// Two installs with a newer build each: the tool's own folder, where slots 1 and 2
// keep a server each, updates; the other, slot 3's, follows the legacy branch and
// its update leaves the old build. Both slots of the first install are stopped
// together, their worlds backed up, the install updated once while both servers
// are down, and both started again; the failed update is said and its server
// started on the old build.
TEST(ServerUpdate, ANewerBuildRestartsTheServersOfItsInstallAndUpdatesItOnce) {
    running_tool t;
    const path& root = t.folder.root();
    const temp_folder other(L"other install");
    const path steamcmd = lay_out_steamcmd(root, "200", "150");
    lay_out_install(root, "100", "", "200");
    lay_out_install(other.root(), "100", "conan-exiles-legacy", "fail");
    const std::wstring one = console_server(root), two = console_server(root), three = console_server(other.root());
    const processes_ended_at_exit one_cleanup{one}, two_cleanup{two}, three_cleanup{three};
    write_batch(root / L"StartServer1.bat", {"start \"\" \"" + ascii(one) + "\" -log -userdir=One"});
    write_batch(root / L"StartServer2.bat", {"start \"\" \"" + ascii(two) + "\" -log -userdir=Two"});
    write_batch(root / L"StartServer3.bat",
                {"cd /d \"" + ascii(other.root().wstring()) + "\"", "start \"\" \"" + ascii(three) + "\" -log"});
    write_file(root / L"ConanSandbox/One/Saved/game.db", "world one\r\n");

    ASSERT_TRUE(t.start_with(L"/watch1 " + one + L" 1 /watch2 " + two + L" 1 /watch3 " + three +
                             L" 1 /steamcmd steamcmd\\steamcmd.exe /updatecheck 10 /updatelead 1 /backups 2 /stopgrace 5"));
    ASSERT_TRUE(wait_until([&] {
        return server_process(one, root, "One") && server_process(two, root, "Two") && server_process(three, other.root());
    }));
    const DWORD first_one = server_process(one, root, "One"), first_three = server_process(three, other.root());

    const std::wstring mine = L" (" + root.wstring() + L") ", theirs = L" (" + other.root().wstring() + L") ";
    const auto done = [&] {
        const auto lines = lines_without_stamps(list_lines(t.log));
        return std::ranges::all_of(std::vector<std::wstring>{L"进程一", L"进程二", L"进程三"}, [&](const std::wstring& word) {
            return index_of(lines, word + L"更新重启完成 ") >= 0;
        });
    };
    ASSERT_TRUE(wait_until(done, 300000)) << list_text(t.log);
    const auto lines = lines_without_stamps(list_lines(t.log));
    for (const std::wstring& line : {L"发现服务端更新: 100 → 200" + mine, L"发现服务端更新: 100 → 150" + theirs,
                                     std::wstring(L"进程一将在1分钟后更新重启 "), std::wstring(L"进程三将在1分钟后更新重启 "),
                                     std::wstring(L"进程一更新重启: 正在关闭服务端 "),
                                     std::wstring(L"进程二更新重启: 已向服务端控制台发送Ctrl+C "),
                                     L"服务端更新中: 12%" + mine, L"服务端已更新: 200" + mine,
                                     L"服务端更新失败: 服务端版本仍为 100" + theirs})
        EXPECT_GE(index_of(lines, line), 0) << list_text(t.log);
    const std::ptrdiff_t updated = index_of(lines, L"服务端已更新: 200" + mine);
    for (const std::wstring word : {L"进程一", L"进程二"}) {
        EXPECT_LT(index_of(lines, word + std::wstring(L"更新重启: 已向服务端控制台发送Ctrl+C ")), updated) << "down first";
        EXPECT_GT(index_of(lines, word + std::wstring(L"更新重启完成 ")), updated) << "started after";
    }
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::wstring& line) { return starts_with(line, L"进程一存档已备份: "); }));
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::wstring& line) { return starts_with(line, L"服务端更新检查失败"); }), 0)
        << "the stale cache was removed before the question";

    const std::vector<std::string> runs = runs_of(steamcmd);
    ASSERT_EQ(runs.size(), 3u) << testing::PrintToString(runs);
    EXPECT_EQ(runs[0], "+login anonymous +app_info_update 1 +app_info_print 443030 +quit");
    const std::string update_of_mine = "+force_install_dir " + ascii(root.wstring()) +
                                       " +login anonymous +app_update 443030 +quit";
    const std::string update_of_theirs = "+force_install_dir " + ascii(other.root().wstring()) +
                                         " +login anonymous +app_update 443030 -beta conan-exiles-legacy +quit";
    EXPECT_TRUE(std::ranges::count(runs, update_of_mine) == 1 && std::ranges::count(runs, update_of_theirs) == 1)
        << "each install once, with its own branch: " << testing::PrintToString(runs);
    EXPECT_TRUE(wait_until([&] {
        const DWORD now_one = server_process(one, root, "One"), now_three = server_process(three, other.root());
        return now_one && now_one != first_one && server_process(two, root, "Two") && now_three &&
               now_three != first_three;
    })) << "all three run again";
}

// The update replaces the shipped files that the new build changes: the player
// limit, held in its home DefaultGame.ini as a deploy left it, is written back
// before the server starts again, the new build's other key kept. The name, which
// the server's Saved Engine.ini holds, is not: the stock name in DefaultEngine.ini
// changes nothing the server reads. While steamcmd runs, 启动服务器 is refused.
TEST(ServerUpdate, SettingsTheUpdateResetAreWrittenBackBeforeTheServerStartsAgain) {
    running_tool t;
    const path& root = t.folder.root();
    lay_out_steamcmd(root, "200", "150");
    lay_out_install(root, "100", "", "200");
    const path game = L"conanSandbox/config/DefaultGame.ini", engine = L"conanSandbox/config/DefaultEngine.ini";
    const std::string deployed_game = "[/Script/Engine.GameSession]\r\nMaxPlayers=70\r\n";
    const std::string stock_engine = "[OnlineSubsystemSteam]\r\nServerName=New Server\r\n";
    write_file(root / game, deployed_game);
    write_file(root / engine, "[OnlineSubsystemSteam]\r\nServerName=Old Server\r\n");
    write_file(root / L"ConanSandbox/One/Saved/Config/WindowsServer/Engine.ini", "[OnlineSubsystem]\r\nServerName=Mine\r\n");
    write_file(root / L"stand_in_shipped" / game, "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\nMaxIdleTime=600\r\n");
    write_file(root / L"stand_in_shipped" / engine, stock_engine);
    const std::wstring one = console_server(root);
    const processes_ended_at_exit one_cleanup{one};
    // What the server will read at each start.
    write_batch(root / L"StartServer1.bat",
                {"type conanSandbox\\config\\DefaultGame.ini >> seen.txt", "start \"\" \"" + ascii(one) + "\" -log -userdir=One"});

    write_file(root / L"stand_in_hold.txt", "");
    ASSERT_TRUE(t.start_with(L"/watch1 " + one + L" 1 /steamcmd steamcmd\\steamcmd.exe /updatecheck 10 /updatelead 1 /stopgrace 5"));
    ASSERT_TRUE(wait_until([&] { return server_process(one, root, "One") != 0; }));

    // While steamcmd writes into the install, 启动服务器 starts nothing there.
    ASSERT_TRUE(wait_until([&] { return index_of(lines_without_stamps(list_lines(t.log)), L"服务端更新中: 12% ") >= 0; }, 300000))
        << list_text(t.log);
    write_batch(root / L"StartServer.bat", {"echo started>> start_button.txt"});
    click(t[control::按钮2]);
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, L"steamcmd正在更新服务端,请等更新完成后再启动服务器!");
    EXPECT_TRUE(press_ok(*box));
    std::filesystem::remove(root / L"stand_in_hold.txt");
    EXPECT_FALSE(std::filesystem::exists(root / L"start_button.txt"));

    ASSERT_TRUE(wait_until([&] { return index_of(lines_without_stamps(list_lines(t.log)), L"进程一更新重启完成 ") >= 0; }, 300000))
        << list_text(t.log);
    const auto lines = lines_without_stamps(list_lines(t.log));
    const std::ptrdiff_t updated = index_of(lines, L"服务端已更新: 200 "),
                         written_back = index_of(lines, L"服务端更新后已重新写入设置: 服务器人数上限 ");
    EXPECT_GE(updated, 0) << list_text(t.log);
    EXPECT_GT(written_back, updated) << list_text(t.log);
    EXPECT_GT(index_of(lines, L"进程一更新重启完成 "), written_back);
    const std::string kept_game = "[/Script/Engine.GameSession]\r\nMaxPlayers=70\r\nMaxIdleTime=600\r\n";
    EXPECT_EQ(read_file(root / game), kept_game);
    EXPECT_EQ(read_file(root / engine), stock_engine) << "the name the server reads is its Saved file's";
    EXPECT_TRUE(wait_until([&] { return read_file(root / L"seen.txt") == deployed_game + kept_game; }))
        << "the restart's batch file saw the limit written back: " << read_file(root / L"seen.txt");
}

// /steamcmd without checks of its own: each planned restart asks, once its server
// is down, and updates its install where no other server of it runs. Slot 1 is
// its install's only server and is updated; slot 2 shares its install with slot 3,
// whose server runs on, so that install waits for an update restart of it whole.
TEST(ServerUpdate, APlannedRestartUpdatesItsInstallWhereNoOtherServerOfItRuns) {
    running_tool t;
    const path& root = t.folder.root();
    const temp_folder shared(L"shared install");
    const path steamcmd = lay_out_steamcmd(root, "200", "150");
    lay_out_install(root, "100", "", "200");
    lay_out_install(shared.root(), "100", "", "200");
    const std::wstring one = console_server(root), two = console_server(shared.root()),
                       three = console_server(shared.root());
    const processes_ended_at_exit one_cleanup{one}, two_cleanup{two}, three_cleanup{three};
    write_batch(root / L"StartServer1.bat", {"start \"\" \"" + ascii(one) + "\" -log"});
    const std::string into_shared = "cd /d \"" + ascii(shared.root().wstring()) + "\"";
    write_batch(root / L"StartServer2.bat", {into_shared, "start \"\" \"" + ascii(two) + "\" -log -userdir=Two"});
    write_batch(root / L"StartServer3.bat", {into_shared, "start \"\" \"" + ascii(three) + "\" -log -userdir=Three"});
    const std::wstring at = hh_mm(minute_for_a_planned_restart());
    ASSERT_TRUE(t.start_with(L"/watch1 " + one + L" 1 /restart1 " + at + L" /watch2 " + two + L" 1 /restart2 " + at +
                             L" /watch3 " + three + L" 1 /steamcmd steamcmd\\steamcmd.exe /stopgrace 5"));
    ASSERT_TRUE(wait_until([&] { return server_process(three, shared.root(), "Three") != 0; }));
    const DWORD third = server_process(three, shared.root(), "Three");
    ASSERT_TRUE(wait_until([&] {
        const auto lines = lines_without_stamps(list_lines(t.log));
        return index_of(lines, L"进程一定时重启完成 ") >= 0 && index_of(lines, L"进程二定时重启完成 ") >= 0;
    }, 240000)) << list_text(t.log);
    const auto lines = lines_without_stamps(list_lines(t.log));
    const std::wstring mine = L" (" + root.wstring() + L") ";
    const std::ptrdiff_t updated = index_of(lines, L"服务端已更新: 200" + mine);
    EXPECT_GT(updated, index_of(lines, L"发现服务端更新: 100 → 200" + mine)) << list_text(t.log);
    EXPECT_GT(updated, index_of(lines, L"进程一定时重启: 已向服务端控制台发送Ctrl+C "));
    EXPECT_GT(index_of(lines, L"进程一定时重启完成 "), updated);
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::wstring& line) { return starts_with(line, L"服务端已更新"); }), 1)
        << "the shared install was not updated";
    std::vector<std::string> updates;
    for (const std::string& run : runs_of(steamcmd))
        if (run.find("+app_update") != std::string::npos) updates.push_back(run);
    EXPECT_EQ(updates, std::vector<std::string>{"+force_install_dir " + ascii(root.wstring()) +
                                                " +login anonymous +app_update 443030 +quit"});
    EXPECT_EQ(server_process(three, shared.root(), "Three"), third) << "slot 3's server ran on throughout";
    EXPECT_TRUE(wait_until([&] { return server_process(one, root) && server_process(two, shared.root(), "Two"); }));
}

// An answer without a build id for the install's branch: the check fails, said
// once, and nothing is restarted or updated.
TEST(ServerUpdate, AnAnswerWithoutTheBranchsBuildUpdatesNothing) {
    running_tool t;
    const path& root = t.folder.root();
    const path steamcmd = lay_out_steamcmd(root, "", "150");
    lay_out_install(root, "100", "", "200");
    const std::wstring one = console_server(root);
    const processes_ended_at_exit one_cleanup{one};
    write_batch(root / L"StartServer1.bat", {"start \"\" \"" + ascii(one) + "\" -log"});
    ASSERT_TRUE(t.start_with(L"/watch1 " + one + L" 1 /steamcmd steamcmd\\steamcmd.exe /updatecheck 10 /updatelead 1"));
    ASSERT_TRUE(wait_until([&] { return server_process(one, root) != 0; }));
    const DWORD first = server_process(one, root);
    const std::wstring failed = L"服务端更新检查失败: steamcmd的应答中没有分支 public 的版本号 ";
    ASSERT_TRUE(wait_until([&] { return last_line(t.log).starts_with(failed.substr(0, failed.size() - 1)); }, 120000))
        << list_text(t.log);
    Sleep(3000);
    const auto lines = lines_without_stamps(list_lines(t.log));
    EXPECT_EQ(std::ranges::count(lines, failed), 1);
    EXPECT_EQ(runs_of(steamcmd).size(), 1u) << "no app_update";
    EXPECT_EQ(server_process(one, root), first) << "left running";
}

}  // namespace
}  // namespace e2e
