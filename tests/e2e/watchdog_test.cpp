// The start-server button, the process lists and the monitor slots, with a
// stand-in server that the tests start and kill, and batch files that really run.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <tuple>

#include "driver.h"

namespace e2e {
namespace {

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    return text;
}

std::size_t crash_lines(HWND log, const std::wstring& word) {
    return static_cast<std::size_t>(std::ranges::count_if(
        list_lines(log), [&](const std::wstring& line) { return starts_with(line, L"检测到" + word + L"服务端崩溃"); }));
}

// A running stand-in server beside the tool, under a name of its own, and the
// slot's batch file that starts it again; every copy still running ends with it.
struct watched_server {
    watched_server(const running_tool& t, const wchar_t* batch_file)
        : name(unique_server_name()),
          cleanup{name},
          first_run(copy_stand_in_server(t.folder.root(), name), t.folder.root()) {
        write_batch(t.folder.root() / batch_file, {"start \"\" \"" + ascii(name) + "\""});
    }
    std::wstring name;
    processes_ended_at_exit cleanup;
    tool_process first_run;
};

struct start_server_case {
    const char* what;
    std::wstring folder;
    bool with_batch;
};

// Folder names that cmd's parser would take apart: the batch file must run, from
// the tool's folder, whatever the folder is called.
const std::wstring unusual_folders[] = {L"my server & co (1) ^x", L"a%OS%b !x! %PATH% (2)"};

const start_server_case start_server_cases[] = {
    {"the batch runs in the tool's folder", L"server", true},
    {"a folder with a blank, &, ^ and parentheses", unusual_folders[0], true},
    {"a folder with % pairs and !", unusual_folders[1], true},
    {"no StartServer.bat", L"server", false},
};

// A batch file that notes where it runs: each run adds its current directory to
// cd.txt and its own folder (%~dp0) to dp0.txt.
const std::initializer_list<std::string> noting_where_it_runs = {"cd >> cd.txt", "echo \"%~dp0\">> dp0.txt"};

// Each of the runs noted the tool's folder. Wine's cmd expands %NAME% pairs again
// inside what %~dp0 gives, which Windows' cmd does not: for a folder with % in its
// name only the current directory is checked here.
void expect_runs_in_tool_folder(const path& folder, std::size_t runs) {
    const std::string name = ascii(folder.filename().wstring());
    for (const wchar_t* noted : {L"cd.txt", L"dp0.txt"}) {
        if (std::wstring_view(noted) == L"dp0.txt" && name.find('%') != std::string::npos) continue;
        std::string lines;
        std::size_t count = 0;
        EXPECT_TRUE(wait_until([&] {
            lines = read_file(folder / noted);
            return (count = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'))) >= runs;
        })) << "fewer runs than " << runs << ": " << lines;
        std::size_t found = 0;
        for (std::size_t at = lines.find(name); at != std::string::npos; at = lines.find(name, at + 1)) ++found;
        EXPECT_GE(found, count) << "a run elsewhere: " << lines;
    }
}

TEST(Watchdog, StartServerRunsTheBatchFile) {
    for (const start_server_case& c : start_server_cases) {
        SCOPED_TRACE(c.what);
        running_tool t(c.folder);
        if (c.with_batch)
            write_batch(t.folder.root() / L"StartServer.bat", noting_where_it_runs);
        ASSERT_TRUE(t.start());
        for (int press = 1; press <= 2; ++press) {
            click(t[control::按钮2]);
            if (!c.with_batch) {
                const auto box = t.tool->wait_for_message_box();
                ASSERT_TRUE(box.has_value());
                EXPECT_EQ(box->text, L"服务器启动失败,请检查StartServer.bat是否存在!");
                EXPECT_TRUE(press_ok(*box));
                EXPECT_EQ(list_lines(t.log).size(), 2u);
                continue;
            }
            ASSERT_TRUE(wait_for_lines(t.log, 2 + press));
            EXPECT_TRUE(starts_with(last_line(t.log), L"启动服务器成功! "));
        }
        if (!c.with_batch) continue;
        // Each press ran the batch once, in the tool's folder.
        expect_runs_in_tool_folder(t.folder.root(), 2);
    }
}

TEST(Watchdog, ASlotRestartsFromAFolderOfAnyName) {
    for (const std::wstring& folder : unusual_folders) {
        SCOPED_TRACE(ascii(folder));
        running_tool t(folder);
        write_batch(t.folder.root() / L"StartServer1.bat", noting_where_it_runs);
        ASSERT_TRUE(t.start());
        set_text(t[control::进程列表1], L"absent.exe");
        set_text(t[control::检测间隔1], L"1");
        click(t[control::启动监控1]);
        expect_runs_in_tool_folder(t.folder.root(), 1);
        click(t[control::启动监控1]);
        ASSERT_TRUE(wait_until([&] { return starts_with(last_line(t.log), L"进程一停止监控成功! "); }));
        for (const std::wstring& line : list_lines(t.log))
            EXPECT_FALSE(starts_with(line, L"进程一重新启动失败")) << "the restart ran";
    }
}

TEST(Watchdog, ProcessListsOfferTheRunningProcessesOnce) {
    running_tool t;
    const std::wstring server = unique_server_name();
    tool_process stand_in(copy_stand_in_server(t.folder.root(), server), t.folder.root());
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表2], L"typed.exe");
    for (control opened : {control::进程列表1, control::进程列表3}) {
        drop_down(t[opened]);
        const auto items = combo_items(t[control::进程列表1]);
        EXPECT_EQ(std::count(items.begin(), items.end(), server), 1) << "one item per process";
        for (control list : {control::进程列表2, control::进程列表3, control::进程列表4})
            EXPECT_EQ(combo_items(t[list]), items) << "every list gets the same current names";
    }
    EXPECT_EQ(window_text(t[control::进程列表2]), L"typed.exe");
    EXPECT_EQ(window_text(t[control::进程列表1]), L"");
}

// The names of a tool-help snapshot, in its order.
std::vector<std::wstring> snapshot_names() {
    std::vector<std::wstring> names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        names.push_back(entry.szExeFile);
    CloseHandle(snapshot);
    return names;
}

// The tool reads the system's process list, not a snapshot: the lists must hold
// the very names a snapshot holds, in its order. A process may start or end
// between the two readings, so they are taken again until two agree.
TEST(Watchdog, ProcessListsHoldTheSnapshotsNamesInItsOrder) {
    running_tool t;
    const std::wstring server = unique_server_name();
    tool_process stand_in(copy_stand_in_server(t.folder.root(), server), t.folder.root());
    ASSERT_TRUE(t.start());
    std::vector<std::wstring> listed, snapshot;
    EXPECT_TRUE(wait_until([&] {
        const std::vector<std::wstring> before = snapshot_names();
        drop_down(t[control::进程列表1]);
        listed = combo_items(t[control::进程列表1]);
        snapshot = snapshot_names();
        return listed == snapshot && snapshot == before;
    }, 5000)) << testing::PrintToString(listed) << "\n" << testing::PrintToString(snapshot);
}

TEST(Watchdog, SlotRestartsItsServerAfterACrash) {
    running_tool t;
    const watched_server stand_in(t, L"StartServer1.bat");
    const std::wstring& server = stand_in.name;
    ASSERT_TRUE(t.start());

    set_text(t[control::进程列表1], upper(server));
    set_text(t[control::检测间隔1], L"1");
    click(t[control::启动监控1]);
    ASSERT_TRUE(wait_for_lines(t.log, 3));
    EXPECT_TRUE(starts_with(last_line(t.log), L"进程一启动监控成功! "));
    EXPECT_EQ(window_text(t[control::启动监控1]), L"停止监控");
    EXPECT_FALSE(IsWindowEnabled(t[control::进程列表1]));
    EXPECT_FALSE(IsWindowEnabled(t[control::检测间隔1]));

    Sleep(2500);
    EXPECT_EQ(list_lines(t.log).size(), 3u) << "a running server logs nothing";

    end_process(stand_in.first_run.id());
    const ULONGLONG killed = GetTickCount64();
    // The crash line, and the exit code's line after it where the slot held the process.
    ASSERT_TRUE(wait_until([&] { return list_lines(t.log).size() >= 4; }, 5000));
    const ULONGLONG noticed = GetTickCount64();
    EXPECT_TRUE(starts_with(list_lines(t.log)[3], L"检测到进程一服务端崩溃,重新启动! "));
    // Up to one period until the tick, then up to a second in which the tool waits
    // for its batch file and answers no message, and room for a busy machine: a
    // slot that ticks at a wrong period of several seconds still fails here.
    EXPECT_LE(noticed - killed, 3500u) << "about one period, and the restart's wait";
    EXPECT_TRUE(wait_until([&] { return !processes_named(server).empty(); })) << "StartServer1.bat started it again";

    const size_t lines = list_lines(t.log).size();
    click(t[control::启动监控1]);
    ASSERT_TRUE(wait_for_lines(t.log, lines + 1));
    EXPECT_TRUE(starts_with(last_line(t.log), L"进程一停止监控成功! "));
    EXPECT_EQ(window_text(t[control::启动监控1]), L"启动监控");
    EXPECT_TRUE(IsWindowEnabled(t[control::进程列表1]));
    EXPECT_TRUE(IsWindowEnabled(t[control::检测间隔1]));
}

// Ticks that come while the batch file is still starting the server must not start
// it a second time.
TEST(Watchdog, AShortIntervalRestartsACrashedServerOnce) {
    running_tool t;
    const watched_server stand_in(t, L"StartServer2.bat");
    const std::wstring& server = stand_in.name;
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表2], server);
    set_text(t[control::检测间隔2], L"0.2");
    click(t[control::启动监控2]);
    ASSERT_TRUE(wait_for_lines(t.log, 3));

    for (int kill = 1; kill <= 3; ++kill) {
        const std::size_t crashes = crash_lines(t.log, L"进程二");
        for (DWORD id : processes_named(server)) end_process(id);
        ASSERT_TRUE(wait_until([&] { return !processes_named(server).empty(); })) << "kill " << kill;
        Sleep(1000);  // five more ticks
        EXPECT_EQ(crash_lines(t.log, L"进程二"), crashes + 1) << "one crash line for kill " << kill;
        EXPECT_EQ(processes_named(server).size(), 1u) << "one server after kill " << kill;
    }
}

// A batch file that starts the server under a name the slot does not watch (a
// typo, say): the slot starts it once and then holds back, however many ticks
// miss the name; a real crash of that server is restarted as ever.
TEST(Watchdog, ASlotStartsNoSecondServerWhileItsLastRestartRuns) {
    running_tool t;
    const std::wstring watched = unique_server_name();  // never runs
    const std::wstring started = unique_server_name();
    const processes_ended_at_exit cleanup{started};
    copy_stand_in_server(t.folder.root(), started);
    write_batch(t.folder.root() / L"StartServer1.bat", {"start \"\" \"" + ascii(started) + "\""});
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表1], watched);
    set_text(t[control::检测间隔1], L"0.2");
    click(t[control::启动监控1]);

    const std::wstring held_back = L"进程一未重复启动: StartServer1.bat上次启动的程序仍在运行,请检查进程名称! ";
    // The batch file starts no program of the watched name: the slot goes by the name, and says so first.
    ASSERT_TRUE(wait_for_lines(t.log, 4));
    EXPECT_TRUE(starts_with(list_lines(t.log)[3], L"进程一无法确定服务端所在文件夹,按进程名称检测 "));
    for (std::size_t crash = 1; crash <= 2; ++crash) {
        SCOPED_TRACE(crash);
        const std::size_t lines = 4 + 2 * crash;
        ASSERT_TRUE(wait_for_lines(t.log, lines));
        ASSERT_TRUE(wait_until([&] { return processes_named(started).size() == 1; }));
        Sleep(1500);  // seven more ticks
        const auto log = list_lines(t.log);
        EXPECT_EQ(log.size(), lines) << "further ticks stay silent";
        EXPECT_TRUE(starts_with(log[lines - 2], L"检测到进程一服务端崩溃,重新启动! "));
        EXPECT_TRUE(starts_with(log[lines - 1], held_back)) << "said once, with its time stamp";
        EXPECT_EQ(processes_named(started).size(), 1u) << "one server";
        for (DWORD id : processes_named(started)) end_process(id);  // it really dies: the next tick restarts it
    }
}

// A batch file that starts a helper beside the server (an RCON bot, a log tailer)
// that outlives it: once the slot has seen its server, a crash is restarted however
// long the helper runs.
TEST(Watchdog, AHelperStartedBesideTheServerHoldsNoRestartBack) {
    running_tool t;
    const std::wstring server = unique_server_name(), helper = unique_server_name();
    const processes_ended_at_exit server_cleanup{server}, helper_cleanup{helper};
    copy_stand_in_server(t.folder.root(), server);
    copy_stand_in_server(t.folder.root(), helper);
    write_batch(t.folder.root() / L"StartServer1.bat",
                {"start \"\" \"" + ascii(server) + "\"", "start \"\" \"" + ascii(helper) + "\""});
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表1], server);
    set_text(t[control::检测间隔1], L"0.2");
    click(t[control::启动监控1]);

    for (std::size_t crash = 1; crash <= 3; ++crash) {  // the first: not running at the start
        SCOPED_TRACE(crash);
        ASSERT_TRUE(wait_until([&] { return crash_lines(t.log, L"进程一") == crash; }));
        ASSERT_TRUE(wait_until([&] { return processes_named(server).size() == 1; })) << "restarted";
        const std::size_t lines = list_lines(t.log).size();
        Sleep(1000);  // five ticks that see it
        EXPECT_EQ(list_lines(t.log).size(), lines) << "nothing more while it runs";
        EXPECT_EQ(crash_lines(t.log, L"进程一"), crash);
        EXPECT_EQ(processes_named(helper).size(), crash) << "each restart's helper still runs";
        for (DWORD id : processes_named(server)) end_process(id);
    }
}

TEST(Watchdog, SlotKeepsWatchingWhileABoxIsOpenAndStopsWithoutItsBatch) {
    running_tool t;
    write_batch(t.folder.root() / L"StartServer3.bat", {"echo ran>> ran3.txt"});
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表3], L"absent.exe");
    set_text(t[control::检测间隔3], L"1");
    click(t[control::启动监控3]);
    ASSERT_TRUE(wait_for_lines(t.log, 4));
    EXPECT_TRUE(starts_with(list_lines(t.log)[2], L"进程三启动监控成功! "));
    EXPECT_TRUE(starts_with(list_lines(t.log)[3], L"进程三无法确定服务端所在文件夹,按进程名称检测 "))
        << "its batch file starts no program";

    // No StartServer.bat: a box waits for the operator while the slot goes on.
    click(t[control::按钮2]);
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(wait_for_lines(t.log, 5, 5000)) << "no tick while the box was open";
    EXPECT_TRUE(IsWindow(box->handle));
    EXPECT_TRUE(starts_with(list_lines(t.log)[4], L"检测到进程三服务端崩溃,重新启动! "));
    EXPECT_TRUE(press_ok(*box));
    EXPECT_TRUE(wait_until([&] { return !read_file(t.folder.root() / L"ran3.txt").empty(); }));

    // The batch file deleted: the restart fails and says so, and the slot still stops.
    std::filesystem::remove(t.folder.root() / L"StartServer3.bat");
    EXPECT_TRUE(wait_until([&] { return starts_with(last_line(t.log), L"进程三重新启动失败,请检查StartServer3.bat! "); }));
    click(t[control::启动监控3]);
    EXPECT_TRUE(wait_until([&] { return starts_with(last_line(t.log), L"进程三停止监控成功! "); }));
    EXPECT_EQ(window_text(t[control::启动监控3]), L"启动监控");
    EXPECT_FALSE(t.tool->open_message_box().has_value());
}

// Servers of one name, told apart by their folder or their -userdir=: each watched
// by a slot of its own, in one tool or in a tool of its own folder.
struct own_server {
    bool other_folder;     // in the second folder, else in the first tool's
    bool own_tool;         // watched by a tool in its folder, else by the first tool
    std::string user_dir;  // its -userdir=, none when empty
    std::wstring word;     // the watching slot's word
};

struct own_servers_case {
    const char* what;
    own_server servers[2];
};

const own_servers_case own_servers_cases[] = {
    {"two folders, a tool in each", {{false, false, "", L"进程一"}, {true, true, "", L"进程一"}}},
    {"slot 2's batch file changes into another folder", {{false, false, "", L"进程一"}, {true, false, "", L"进程二"}}},
    {"one folder, two -userdir", {{false, false, "One", L"进程一"}, {false, false, "Two", L"进程二"}}},
};

// A crash is seen by the slot of the server that crashed, and by no other: it
// restarts that server, and the other keeps running, its process id unchanged.
TEST(Watchdog, EachSlotRestartsOnlyItsOwnServer) {
    for (const own_servers_case& c : own_servers_cases) {
        SCOPED_TRACE(c.what);
        running_tool first(L"first"), second(L"second");
        const std::wstring name = unique_server_name();
        const processes_ended_at_exit cleanup{name};
        copy_stand_in_server(first.folder.root(), name);
        copy_stand_in_server(second.folder.root(), name);
        std::wstring arguments[2];
        for (std::size_t row = 0; row < 2; ++row) {
            const own_server& server = c.servers[row];
            running_tool& watching = server.own_tool ? second : first;
            const std::string number = std::to_string(row == 1 && !server.own_tool ? 2 : 1);
            std::string lines = "start \"\" \"" + ascii(name) + "\"" + (server.user_dir.empty() ? "" : " -userdir=" + server.user_dir);
            if (server.other_folder && !server.own_tool) lines = "cd /d \"" + second.folder.root().string() + "\"\r\n" + lines;
            write_batch(watching.folder.root() / ("StartServer" + number + ".bat"), {lines});
            arguments[server.own_tool] += L" /watch" + std::wstring(number.begin(), number.end()) + L" " + name + L" 0.5";
        }
        ASSERT_TRUE(first.start_with(arguments[0]));
        if (!arguments[1].empty()) {
            ASSERT_TRUE(second.start_with(arguments[1]));
        }

        const auto id_of = [&](const own_server& server) {
            return server_process(name, (server.other_folder ? second : first).folder.root(), server.user_dir);
        };
        const auto log_of = [&](const own_server& server) { return (server.own_tool ? second : first).log; };
        ASSERT_TRUE(wait_until([&] { return id_of(c.servers[0]) && id_of(c.servers[1]); })) << "both started";
        for (std::size_t crashed = 0; crashed < 2; ++crashed) {
            const own_server &victim = c.servers[crashed], &bystander = c.servers[1 - crashed];
            const DWORD victim_id = id_of(victim), bystander_id = id_of(bystander);
            const std::size_t victim_crashes = crash_lines(log_of(victim), victim.word),
                              bystander_crashes = crash_lines(log_of(bystander), bystander.word);
            end_process(victim_id);
            EXPECT_TRUE(wait_until([&] { return id_of(victim) && id_of(victim) != victim_id; }))
                << "server " << crashed + 1 << " restarted";
            Sleep(1000);  // two more ticks
            // One crash line; two where Wine's `start` in the batch file failed under
            // load ("ShellExecuteEx failed") and the slot rightly tried again at its next tick.
            EXPECT_GE(crash_lines(log_of(victim), victim.word), victim_crashes + 1);
            EXPECT_LE(crash_lines(log_of(victim), victim.word), victim_crashes + 2);
            EXPECT_EQ(crash_lines(log_of(bystander), bystander.word), bystander_crashes) << "the other saw no crash";
            EXPECT_EQ(id_of(bystander), bystander_id) << "the other kept running";
            EXPECT_EQ(processes_named(name).size(), 2u);
        }
    }
}

// A batch file whose folder the slot cannot read (a variable) leaves the slot going
// by the name until its first restart; what that restart started teaches it its
// server, so that a server of the name in another folder, started later, hides no
// crash of its own.
TEST(Watchdog, ASlotLearnsItsServerFromItsFirstRestart) {
    running_tool t(L"own"), elsewhere(L"elsewhere");
    const std::wstring name = unique_server_name();
    const processes_ended_at_exit cleanup{name};
    copy_stand_in_server(t.folder.root(), name);
    const path other_copy = copy_stand_in_server(elsewhere.folder.root(), name);
    write_batch(t.folder.root() / L"StartServer1.bat",
                {"set SRVDIR=" + t.folder.root().string(), "cd /d \"%SRVDIR%\"", "start \"\" \"" + ascii(name) + "\""});
    ASSERT_TRUE(t.start_with(L"/watch1 " + name + L" 0.5"));
    ASSERT_TRUE(wait_until([&] { return server_process(name, t.folder.root()) != 0; })) << "the first restart";
    Sleep(1500);  // ticks that find the restarted server

    tool_process other(other_copy, elsewhere.folder.root());
    ASSERT_TRUE(wait_until([&] { return server_process(name, elsewhere.folder.root()) != 0; }));
    const DWORD own_id = server_process(name, t.folder.root());
    const std::size_t crashes = crash_lines(t.log, L"进程一");
    end_process(own_id);
    EXPECT_TRUE(wait_until([&] {
        const DWORD id = server_process(name, t.folder.root());
        return id && id != own_id;
    })) << "the slot restarted its own server:\n" << list_text(t.log);
    EXPECT_EQ(crash_lines(t.log, L"进程一"), crashes + 1);
    EXPECT_EQ(server_process(name, elsewhere.folder.root()), other.id()) << "the other server is left alone";
}

// Operators update before each start: steamcmd runs first, from its own folder.
// The server's folder is the server program's, not steamcmd's, so the running
// server is the slot's own: no crash line, no second server.
TEST(Watchdog, AnUpdateBeforeTheStartIsNotTakenForTheServer) {
    running_tool t;
    const temp_folder steamcmd(L"steamcmd");
    std::filesystem::copy_file(built_file(L"stand_in_steamcmd.exe"), steamcmd.root() / L"steamcmd.exe");
    const watched_server stand_in(t, L"StartServer1.bat");
    write_batch(t.folder.root() / L"StartServer1.bat",
                {"\"" + ascii((steamcmd.root() / L"steamcmd.exe").wstring()) + "\" +force_install_dir \"" +
                     ascii(t.folder.root().wstring()) + "\" +login anonymous +quit",
                 "start \"\" \"" + ascii(stand_in.name) + "\" -log"});
    ASSERT_TRUE(t.start_with(L"/watch1 " + stand_in.name + L" 0.5"));
    Sleep(3000);  // six ticks
    EXPECT_EQ(crash_lines(t.log, L"进程一"), 0u) << list_text(t.log);
    EXPECT_EQ(processes_named(stand_in.name).size(), 1u) << "no second server";
    EXPECT_TRUE(read_file(steamcmd.root() / L"runs.txt").empty()) << "steamcmd not run on a live install";
}

std::vector<std::wstring> lines_starting(HWND log, const std::wstring& start) {
    std::vector<std::wstring> found;
    for (const std::wstring& line : list_lines(log))
        if (starts_with(line, start)) found.push_back(line);
    return found;
}

// A stand-in of a name of its own that StartServer1.bat starts with the switches,
// after the line before: a server that dies after its start.
struct dying_server {
    dying_server(const running_tool& t, const std::string& line_before, const std::string& switches)
        : name(unique_server_name()), cleanup{name} {
        copy_stand_in_server(t.folder.root(), name);
        write_batch(t.folder.root() / L"StartServer1.bat",
                    {line_before, "start \"\" \"" + ascii(name) + "\" " + switches});
    }
    std::wstring name;
    processes_ended_at_exit cleanup;
};

// A server that dies a few seconds after its start, as one without the runtime it
// needs: its exit code, named, follows the crash line. The first restart (nothing
// ran when the slot started) has no code to say.
TEST(Watchdog, TheServersExitCodeFollowsTheCrashLine) {
    running_tool t;
    const dying_server server(t, "rem a server without the runtime it needs", "-exitafter=3000 -exitcode=0xC0000135");
    ASSERT_TRUE(t.start_with(L"/watch1 " + server.name + L" 0.5"));
    ASSERT_TRUE(wait_until([&] { return crash_lines(t.log, L"进程一") >= 2; }, 30000)) << list_text(t.log);
    const auto lines = list_lines(t.log);
    std::vector<std::size_t> crashes;
    for (std::size_t at = 0; at < lines.size(); ++at)
        if (starts_with(lines[at], L"检测到进程一服务端崩溃")) crashes.push_back(at);
    ASSERT_LT(crashes[1] + 1, lines.size()) << list_text(t.log);
    EXPECT_FALSE(starts_with(lines[crashes[0] + 1], L"进程一服务端退出代码")) << list_text(t.log);
    EXPECT_TRUE(starts_with(lines[crashes[1] + 1],
                            L"进程一服务端退出代码: 0xC0000135 (找不到所需的DLL,新版服务端需要VC++ 2022运行库) "))
        << list_text(t.log);
}

// /crashloop 3: a server that dies at once after every start is started three
// times, then held back with the hold line in place of the crash line, and not
// started during the wait.
TEST(Watchdog, AServerThatDiesAfterEveryStartIsHeldBack) {
    running_tool t;
    const dying_server server(t, "echo started>> starts.txt", "-exitafter=300");
    ASSERT_TRUE(t.start_with(L"/watch1 " + server.name + L" 0.5 /crashloop 3"));
    const std::wstring hold = L"进程一服务端连续3次在启动后5分钟内退出,5分钟后再次启动 ";
    ASSERT_TRUE(wait_until([&] { return !lines_starting(t.log, hold).empty(); }, 30000)) << list_text(t.log);
    const std::string starts = read_file(t.folder.root() / L"starts.txt");
    const std::size_t lines = list_lines(t.log).size();
    Sleep(3000);  // six ticks of the wait
    EXPECT_EQ(read_file(t.folder.root() / L"starts.txt"), starts) << "no start during the wait";
    EXPECT_EQ(std::ranges::count(starts, '\n'), 3);
    EXPECT_EQ(crash_lines(t.log, L"进程一"), 3u) << list_text(t.log);
    EXPECT_EQ(list_lines(t.log).size(), lines) << list_text(t.log);
}

// Two slots of one tool cannot watch one server: the later start is refused.
TEST(Watchdog, TwoSlotsCannotWatchTheSameServer) {
    running_tool t;
    write_batch(t.folder.root() / L"StartServer1.bat", {"start \"\" ConanSandboxServer.exe -userdir=One"});
    write_batch(t.folder.root() / L"StartServer3.bat", {"cd /d %~dp0", "start \"\" ConanSandboxServer.exe -userdir=one"});
    write_batch(t.folder.root() / L"StartServer4.bat", {"start \"\" ConanSandboxServer.exe -userdir=Two"});
    ASSERT_TRUE(t.start_with(L"/watch1 Shipping.exe 60"));
    const auto start_slot = [&](control list, control interval, control button) {
        set_text(t[list], L"SHIPPING.exe");
        set_text(t[interval], L"60");
        click(t[button]);
    };
    start_slot(control::进程列表3, control::检测间隔3, control::启动监控3);
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, L"进程三与进程一监控的是同一个服务端,请检查!");
    EXPECT_TRUE(press_ok(*box));
    EXPECT_EQ(window_text(t[control::启动监控3]), L"启动监控");
    start_slot(control::进程列表4, control::检测间隔4, control::启动监控4);
    EXPECT_TRUE(wait_until([&] { return window_text(t[control::启动监控4]) == L"停止监控"; })) << "another instance";
}

// A deploy made while the slot's server runs is undone when the server writes its
// files back as it ends; before the slot starts it again, the settings that read
// as before are written again, and one changed in game meanwhile stands.
TEST(Watchdog, ADeployThatTheServersEndUndidIsWrittenAgainBeforeItsRestart) {
    running_tool t;
    const path& root = t.folder.root();
    const path engine = root / L"conanSandbox/config/DefaultEngine.ini", game = root / L"conanSandbox/config/DefaultGame.ini";
    const auto engine_with = [](const std::string& name) { return "[OnlineSubsystemSteam]\r\nServerName=" + name + "\r\n"; };
    const auto game_with = [](const std::string& limit) { return "[/Script/Engine.GameSession]\r\nMaxPlayers=" + limit + "\r\n"; };
    write_file(engine, engine_with("Old"));
    write_file(game, game_with("70"));
    const std::wstring server = unique_server_name();
    const processes_ended_at_exit cleanup{server};
    copy_stand_in_server(root, server);
    // What the server will read at each start.
    write_batch(root / L"StartServer1.bat", {"type conanSandbox\\config\\DefaultEngine.ini >> seen.txt",
                                             "type conanSandbox\\config\\DefaultGame.ini >> seen.txt",
                                             "start \"\" \"" + ascii(server) + "\""});
    ASSERT_TRUE(t.start_with(L"/watch1 " + server + L" 0.5"));
    ASSERT_TRUE(wait_until([&] { return server_process(server, root) != 0; }));
    ASSERT_TRUE(wait_until([&] { return list_lines(t.log).size() == 4; }));  // its first start

    set_text(t[control::服务器名称输入框], L"New");
    set_text(t[control::人数上限下拉框], L"40");
    click(t[control::按钮1]);
    ASSERT_TRUE(wait_for_lines(t.log, 6));
    EXPECT_TRUE(starts_with(list_lines(t.log)[4], L"服务器部署完毕! "));
    EXPECT_TRUE(starts_with(list_lines(t.log)[5], L"部署时服务端正在运行,服务端关闭后将再次确认本次部署的设置 "));

    // The server ends: it writes back the name it loaded, and a limit changed in game.
    write_file(engine, engine_with("Old"));
    write_file(game, game_with("60"));
    end_process(server_process(server, root));
    // The crash line, the exit code's, then the settings written again before the start.
    ASSERT_TRUE(wait_for_lines(t.log, 9)) << list_text(t.log);
    EXPECT_TRUE(starts_with(list_lines(t.log)[6], L"检测到进程一服务端崩溃,重新启动! "));
    EXPECT_TRUE(starts_with(list_lines(t.log)[7], L"进程一服务端退出代码: 0x00000001 "));
    EXPECT_TRUE(starts_with(list_lines(t.log)[8], L"已重新写入服务端关闭时改回的设置: 服务器名称 "));
    EXPECT_EQ(read_file(engine), engine_with("New"));
    EXPECT_EQ(read_file(game), game_with("60")) << "the change made in game stands";
    EXPECT_TRUE(wait_until([&] {
        return read_file(root / L"seen.txt") ==
               engine_with("Old") + game_with("70") + engine_with("New") + game_with("60");
    })) << "the restart's batch file saw the deployed name: " << read_file(root / L"seen.txt");
}

struct refused_case {
    control list, interval, button;
    const wchar_t* name;
    const wchar_t* interval_text;
    const wchar_t* message;
};

const wchar_t* const no_batch = L"未找到StartServer4.bat启动文件，无法启动进程监控,请检查!";
const wchar_t* const no_name = L"请先选择或输入要监控的进程名称!";
const wchar_t* const bad_interval = L"检测间隔无效,请选择或输入大于0的秒数!";

const refused_case refused_cases[] = {
    {control::进程列表4, control::检测间隔4, control::启动监控4, L"x.exe", L"10", no_batch},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"", L"10", no_name},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"x.exe", L"", bad_interval},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"x.exe", L"0.0005", bad_interval},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"x.exe", L"-10", bad_interval},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"x.exe", L"abc", bad_interval},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"x.exe", L"3000000", bad_interval},
    {control::进程列表1, control::检测间隔1, control::启动监控1, L"x.exe", L"4294967.296", bad_interval},
};

TEST(Watchdog, RefusedStartsSayWhyAndLeaveTheSlotStopped) {
    running_tool t;
    write_batch(t.folder.root() / L"StartServer1.bat", {"echo ran>> ran1.txt"});
    ASSERT_TRUE(t.start());
    for (const refused_case& c : refused_cases) {
        SCOPED_TRACE(std::wstring(c.name) + L" / " + c.interval_text);
        set_text(t[c.list], c.name);
        set_text(t[c.interval], c.interval_text);
        click(t[c.button]);
        const auto box = t.tool->wait_for_message_box();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, c.message);
        EXPECT_TRUE(press_ok(*box));
        EXPECT_EQ(window_text(t[c.button]), L"启动监控");
        EXPECT_TRUE(IsWindowEnabled(t[c.list]));
        EXPECT_TRUE(IsWindowEnabled(t[c.interval]));
        EXPECT_EQ(list_lines(t.log).size(), 2u);
    }
}

// The file a /log switch names: UTF-8 with its mark and CR LF, the window's lines.
std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string log_file_of(const std::vector<std::wstring>& lines) {
    std::string file = "\xEF\xBB\xBF";
    for (const std::wstring& line : lines) file += utf8(line) + "\r\n";
    return file;
}

TEST(WatchdogSwitches, SlotsAndALogFileFromTheCommandLine) {
    running_tool t;
    const watched_server stand_in(t, L"StartServer1.bat");
    // Never run (its slot's first check comes in a minute); it names its server.
    write_batch(t.folder.root() / L"StartServer3.bat", {"start \"\" ConanSandboxServer.exe"});
    ASSERT_TRUE(t.start_with(L"-LOG \"watch log.txt\" /Watch3 absent.exe 60 /watch1 " + stand_in.name + L" 1"));
    ASSERT_TRUE(wait_for_lines(t.log, 4));
    EXPECT_FALSE(t.tool->open_message_box().has_value()) << "no notice box";
    for (const auto& [list, interval, button, name, seconds] :
         {std::tuple{control::进程列表1, control::检测间隔1, control::启动监控1, stand_in.name, L"1"},
          std::tuple{control::进程列表3, control::检测间隔3, control::启动监控3, std::wstring(L"absent.exe"), L"60"}}) {
        EXPECT_EQ(window_text(t[button]), L"停止监控");
        EXPECT_EQ(window_text(t[list]), name);
        EXPECT_EQ(window_text(t[interval]), seconds);
        EXPECT_FALSE(IsWindowEnabled(t[list]));
        EXPECT_FALSE(IsWindowEnabled(t[interval]));
    }
    auto lines = list_lines(t.log);
    EXPECT_TRUE(starts_with(lines[2], L"进程一启动监控成功! ")) << "slots start in slot order";
    EXPECT_TRUE(starts_with(lines[3], L"进程三启动监控成功! "));
    const path log_file = t.folder.root() / L"watch log.txt";
    // The file is written by the tool's writer thread, a moment after the window.
    EXPECT_TRUE(wait_until([&] { return read_file(log_file) == log_file_of({lines[2], lines[3]}); })) << read_file(log_file);

    end_process(stand_in.first_run.id());
    ASSERT_TRUE(wait_for_lines(t.log, 5));
    EXPECT_TRUE(starts_with(last_line(t.log), L"检测到进程一服务端崩溃,重新启动! "));
    EXPECT_TRUE(wait_until([&] { return !processes_named(stand_in.name).empty(); })) << "restarted";
    lines = list_lines(t.log);
    EXPECT_TRUE(wait_until([&] { return read_file(log_file) == log_file_of({lines[2], lines[3], lines[4]}); }))
        << read_file(log_file);
}

// Nobody may be at the screen: every slot that can start starts, and only then one
// box lists what could not, while every refusal is logged, in the file too.
TEST(WatchdogSwitches, ASlotThatCannotStartGetsItsBoxAfterTheOthersStart) {
    running_tool t;
    const watched_server stand_in(t, L"StartServer1.bat");
    t.tool.emplace(t.folder.root() / L"ConanDeploy.exe", t.folder.root(), L"/watch2 other.exe 10 /watch1 " + stand_in.name + L" 1");
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, L"未找到StartServer2.bat启动文件，无法启动进程监控,请检查!");
    t.window = t.tool->main_window();
    t.log = find_control(t.window, control::日志框);
    ASSERT_TRUE(wait_for_lines(t.log, 4));
    EXPECT_TRUE(starts_with(list_lines(t.log)[2], L"进程一启动监控成功! ")) << "started before the box";
    EXPECT_TRUE(starts_with(list_lines(t.log)[3], L"进程二: " + box->text + L" ")) << "the refusal, logged with its slot";

    end_process(stand_in.first_run.id());  // while the box waits for the operator
    ASSERT_TRUE(wait_for_lines(t.log, 5));
    EXPECT_TRUE(starts_with(last_line(t.log), L"检测到进程一服务端崩溃,重新启动! "));
    EXPECT_TRUE(wait_until([&] { return !processes_named(stand_in.name).empty(); })) << "restarted";
    EXPECT_TRUE(IsWindow(box->handle));
    EXPECT_TRUE(press_ok(*box));
    EXPECT_EQ(window_text(t[control::启动监控1]), L"停止监控");
    EXPECT_EQ(window_text(t[control::启动监控2]), L"启动监控");
}

TEST(WatchdogSwitches, OneBoxListsEveryRefusalInSlotOrder) {
    running_tool t;
    const watched_server stand_in(t, L"StartServer2.bat");
    write_batch(t.folder.root() / L"StartServer1.bat", {"echo ran>> ran1.txt"});
    t.tool.emplace(t.folder.root() / L"ConanDeploy.exe", t.folder.root(),
                   L"/watch3 other.exe 10 /log w.log /watch2 " + stand_in.name + L" 1 /watch1 absent.exe 0");
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    const std::wstring refusals[] = {L"进程一: " + std::wstring(bad_interval),
                                     L"进程三: 未找到StartServer3.bat启动文件，无法启动进程监控,请检查!"};
    EXPECT_EQ(box->text, refusals[0] + L"\n" + refusals[1]);
    t.window = t.tool->main_window();
    t.log = find_control(t.window, control::日志框);
    ASSERT_TRUE(wait_for_lines(t.log, 5));
    const auto lines = list_lines(t.log);
    EXPECT_TRUE(starts_with(lines[2], L"进程二启动监控成功! "));
    for (std::size_t i = 0; i < std::size(refusals); ++i)
        EXPECT_TRUE(starts_with(lines[3 + i], refusals[i] + L" ")) << "each refusal logged with its slot, and its time stamp";
    EXPECT_TRUE(wait_until([&] { return read_file(t.folder.root() / L"w.log") == log_file_of({lines[2], lines[3], lines[4]}); }))
        << read_file(t.folder.root() / L"w.log");
    EXPECT_EQ(window_text(t[control::启动监控2]), L"停止监控");
    for (control button : {control::启动监控1, control::启动监控3}) EXPECT_EQ(window_text(t[button]), L"启动监控");

    end_process(stand_in.first_run.id());  // while the box waits for the operator
    ASSERT_TRUE(wait_for_lines(t.log, 6));
    EXPECT_TRUE(starts_with(last_line(t.log), L"检测到进程二服务端崩溃,重新启动! "));
    EXPECT_TRUE(press_ok(*box));
}

// Starts the tool with slot 1 at a minute (its batch file, which names its server,
// never runs) and a log file it cannot open, and answers the box that names the file.
void start_with_a_log_file_it_cannot_open(running_tool& t, const std::wstring& file) {
    write_batch(t.folder.root() / L"StartServer1.bat", {"start \"\" ConanSandboxServer.exe"});
    ASSERT_TRUE(t.start_with(L"/watch1 absent.exe 60 /log \"" + file + L"\""));
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, L"日志文件无法打开,请检查: " + file);
    EXPECT_TRUE(press_ok(*box));
}

// A log file that cannot be opened turns off no watching, and it is tried again.
TEST(WatchdogSwitches, ALogFileThatCannotBeWrittenStopsNothing) {
    running_tool t;
    ASSERT_NO_FATAL_FAILURE(start_with_a_log_file_it_cannot_open(t, L"no such folder\\w.log"));
    EXPECT_EQ(window_text(t[control::启动监控1]), L"停止监控");
    ASSERT_TRUE(wait_for_lines(t.log, 4));
    EXPECT_TRUE(starts_with(list_lines(t.log)[3], L"日志文件无法打开,请检查: no such folder\\w.log "));
    EXPECT_FALSE(std::filesystem::exists(t.folder.root() / L"no such folder"));

    // A folder that comes some seconds after the start, as a drive that reconnects
    // after logon: the writer tries again, and the lines logged meanwhile reach the
    // file in order, then the recovery line, then every later line.
    running_tool u;
    ASSERT_NO_FATAL_FAILURE(start_with_a_log_file_it_cannot_open(u, L"later\\w.log"));
    click(u[control::启动监控1]);  // stop, while the file cannot be written
    ASSERT_TRUE(wait_for_lines(u.log, 5));
    Sleep(3000);
    std::filesystem::create_directory(u.folder.root() / L"later");
    ASSERT_TRUE(wait_until([&] { return list_lines(u.log).size() == 6; }, 15000)) << "tried again within 10 s";
    EXPECT_TRUE(starts_with(last_line(u.log), L"日志文件恢复写入: later\\w.log "));
    click(u[control::启动监控1]);  // start
    ASSERT_TRUE(wait_for_lines(u.log, 7));
    const auto lines = list_lines(u.log);
    const path log_file = u.folder.root() / L"later/w.log";
    EXPECT_TRUE(wait_until([&] { return read_file(log_file) == log_file_of({lines[2], lines[3], lines[4], lines[5], lines[6]}); }))
        << read_file(log_file);
}

// A scheduled task runs the tool in a job that ends every process in it when the
// task ends: what the tool started must not end with it, where the job allows.
TEST(Watchdog, ServersOutliveTheJobThatTheToolRunsIn) {
    for (const bool breakaway_allowed : {true, false}) {
        SCOPED_TRACE(breakaway_allowed ? "breakaway allowed" : "no breakaway");
        running_tool t;
        const std::wstring started = unique_server_name(), restarted = unique_server_name();
        const processes_ended_at_exit cleanup{started}, cleanup_restarted{restarted};
        copy_stand_in_server(t.folder.root(), started);
        copy_stand_in_server(t.folder.root(), restarted);
        write_batch(t.folder.root() / L"StartServer.bat", {"start \"\" \"" + ascii(started) + "\""});
        write_batch(t.folder.root() / L"StartServer1.bat", {"start \"\" \"" + ascii(restarted) + "\""});

        const HANDLE task = CreateJobObjectW(nullptr, nullptr);
        ASSERT_NE(task, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | (breakaway_allowed ? JOB_OBJECT_LIMIT_BREAKAWAY_OK : 0);
        ASSERT_TRUE(SetInformationJobObject(task, JobObjectExtendedLimitInformation, &limits, sizeof limits));
        t.tool.emplace(t.folder.root() / L"ConanDeploy.exe", t.folder.root(), L"/watch1 " + restarted + L" 0.5", task);
        t.window = t.tool->wait_for_shown_window();
        ASSERT_NE(t.window, nullptr);
        click(t[control::按钮2]);
        EXPECT_TRUE(wait_until([&] { return processes_named(started).size() == 1; })) << "the start button's";
        EXPECT_TRUE(wait_until([&] { return processes_named(restarted).size() == 1; })) << "the slot's";
        const auto said = [&] {
            const auto lines = list_lines(find_control(t.window, control::日志框));
            return std::ranges::count_if(lines, [](const std::wstring& line) {
                return starts_with(line, L"计划任务的作业不允许子进程脱离,结束该任务时服务端也会被结束 ");
            });
        };
        EXPECT_EQ(said(), breakaway_allowed ? 0 : 1) << "said once, at the first start";

        CloseHandle(task);  // the task ends
        EXPECT_TRUE(t.tool->wait_for_exit().has_value()) << "the tool ended with its task";
        if (!breakaway_allowed) continue;
        Sleep(500);
        EXPECT_EQ(processes_named(started).size(), 1u) << "the start button's server outlives the task";
        EXPECT_EQ(processes_named(restarted).size(), 1u) << "the slot's server outlives the task";
    }
}

}  // namespace
}  // namespace e2e
