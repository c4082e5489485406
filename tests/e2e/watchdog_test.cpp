// The start-server button, the process lists and the monitor slots, with a
// stand-in server that the tests start and kill, and batch files that really run.
#include <gtest/gtest.h>

#include <tuple>

#include "driver.h"

namespace e2e {
namespace {

// A batch file beside the tool: lines joined with CR LF.
void write_batch(const path& file, std::initializer_list<const char*> lines) {
    std::string text = "@echo off\r\n";
    for (const char* line : lines) text += std::string(line) + "\r\n";
    write_file(file, text);
}

// A stand-in server under a name no other process has.
std::wstring unique_server_name() {
    static int count = 0;
    return L"StandIn" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++count) + L".exe";
}

std::string ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    return text;
}

// Ends every process of the name left running by a batch file the tool ran.
struct processes_ended_at_exit {
    std::wstring name;
    ~processes_ended_at_exit() {
        for (DWORD id : processes_named(name)) end_process(id);
    }
};

bool starts_with(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

// A running stand-in server beside the tool, under a name of its own, and the
// slot's batch file that starts it again; every copy still running ends with it.
struct watched_server {
    watched_server(const running_tool& t, const wchar_t* batch_file)
        : name(unique_server_name()),
          cleanup{name},
          first_run(copy_stand_in_server(t.folder.root(), name), t.folder.root()) {
        write_batch(t.folder.root() / batch_file, {("start \"\" \"" + ascii(name) + "\"").c_str()});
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
const std::initializer_list<const char*> noting_where_it_runs = {"cd >> cd.txt", "echo \"%~dp0\">> dp0.txt"};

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
    ASSERT_TRUE(wait_for_lines(t.log, 4, 5000));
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
        const size_t lines = list_lines(t.log).size();
        for (DWORD id : processes_named(server)) end_process(id);
        ASSERT_TRUE(wait_until([&] { return !processes_named(server).empty(); })) << "kill " << kill;
        Sleep(1000);  // five more ticks
        EXPECT_EQ(list_lines(t.log).size(), lines + 1) << "one crash line for kill " << kill;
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
    write_batch(t.folder.root() / L"StartServer1.bat", {("start \"\" \"" + ascii(started) + "\"").c_str()});
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表1], watched);
    set_text(t[control::检测间隔1], L"0.2");
    click(t[control::启动监控1]);

    const std::wstring held_back = L"进程一未重复启动: StartServer1.bat上次启动的程序仍在运行,请检查进程名称! ";
    for (std::size_t crash = 1; crash <= 2; ++crash) {
        SCOPED_TRACE(crash);
        const std::size_t lines = 3 + 2 * crash;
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

TEST(Watchdog, SlotKeepsWatchingWhileABoxIsOpenAndStopsWithoutItsBatch) {
    running_tool t;
    write_batch(t.folder.root() / L"StartServer3.bat", {"echo ran>> ran3.txt"});
    ASSERT_TRUE(t.start());
    set_text(t[control::进程列表3], L"absent.exe");
    set_text(t[control::检测间隔3], L"1");
    click(t[control::启动监控3]);
    ASSERT_TRUE(wait_for_lines(t.log, 3));
    EXPECT_TRUE(starts_with(last_line(t.log), L"进程三启动监控成功! "));

    // No StartServer.bat: a box waits for the operator while the slot goes on.
    click(t[control::按钮2]);
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(wait_for_lines(t.log, 4, 5000)) << "no tick while the box was open";
    EXPECT_TRUE(IsWindow(box->handle));
    EXPECT_TRUE(starts_with(list_lines(t.log)[3], L"检测到进程三服务端崩溃,重新启动! "));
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
    write_batch(t.folder.root() / L"StartServer3.bat", {"echo ran>> ran3.txt"});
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
    EXPECT_EQ(read_file(log_file), log_file_of({lines[2], lines[3]}));

    end_process(stand_in.first_run.id());
    ASSERT_TRUE(wait_for_lines(t.log, 5));
    EXPECT_TRUE(starts_with(last_line(t.log), L"检测到进程一服务端崩溃,重新启动! "));
    EXPECT_TRUE(wait_until([&] { return !processes_named(stand_in.name).empty(); })) << "restarted";
    lines = list_lines(t.log);
    EXPECT_TRUE(wait_until([&] { return read_file(log_file) == log_file_of({lines[2], lines[3], lines[4]}); }))
        << read_file(log_file);
}

TEST(WatchdogSwitches, ASlotThatCannotStartGetsItsBoxWhileTheOtherWatches) {
    running_tool t;
    const watched_server stand_in(t, L"StartServer1.bat");
    t.tool.emplace(t.folder.root() / L"ConanDeploy.exe", t.folder.root(), L"/watch2 other.exe 10 /watch1 " + stand_in.name + L" 1");
    const auto box = t.tool->wait_for_message_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, L"未找到StartServer2.bat启动文件，无法启动进程监控,请检查!");
    t.window = t.tool->main_window();
    t.log = find_control(t.window, control::日志框);
    ASSERT_TRUE(wait_for_lines(t.log, 3));

    end_process(stand_in.first_run.id());  // while the box waits for the operator
    ASSERT_TRUE(wait_for_lines(t.log, 4));
    EXPECT_TRUE(starts_with(last_line(t.log), L"检测到进程一服务端崩溃,重新启动! "));
    EXPECT_TRUE(wait_until([&] { return !processes_named(stand_in.name).empty(); })) << "restarted";
    EXPECT_TRUE(IsWindow(box->handle));
    EXPECT_TRUE(press_ok(*box));
    EXPECT_EQ(window_text(t[control::启动监控1]), L"停止监控");
    EXPECT_EQ(window_text(t[control::启动监控2]), L"启动监控");
}

}  // namespace
}  // namespace e2e
