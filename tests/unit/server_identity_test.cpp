/*
 * Checks how a slot recognises its server's process. server_folder_in_batch follows a start batch
 * file as cmd would, with per-drive current folders, pushd and popd, %~dp0 and %~d0, start's
 * switches and the console code page, to find the folder the server starts from, or nullopt when
 * that cannot be known. server_root_of, lies_in_folder and known_user_dir turn folders and command
 * lines into what owner_of compares with a process's facts. look_at sorts the processes seen into
 * the slot's own and those set aside, and same_server says when two slots watch one server.
 */
#include "watchdog/server_identity.h"

#include <gtest/gtest.h>

#include <span>

namespace {

struct batch_case {
    const char* what;
    std::string_view batch_file;
    std::optional<std::string> folder;
    char tool_drive = 'C';  // the tool lies on C:, and cmd starts there
};

// The slot watches the Shipping exe; the batch file may start it or the bootstrap.
constexpr std::string_view watched = "ConanSandboxServer-Win64-Shipping.exe";

// The folder comes from the first line that starts the server. cd and pushd move it, popd undoes
// pushd, and %~dp0 stays the tool's folder even after a cd. A variable in the folder or program
// gives nullopt unless a later absolute cd replaces it. Remarks, labels, echo and a start with
// only a title are passed over, and forward slashes come back as backslashes.
const batch_case batch_cases[] = {
    {"the sample batch file: the bootstrap beside the tool", "@echo off\r\nstart \"\" \"ConanSandboxServer.exe\" -log\r\n", "."},
    {"no cd, the program itself on the line", "ConanSandboxServer.exe -log", "."},
    {"cd /d into another install", "cd /d \"D:\\ConanServer2\"\r\nstart \"\" ConanSandboxServer.exe -log", "D:\\ConanServer2"},
    {"cd with blanks and no quotes", "cd /d D:\\Conan Server 2\r\nstart ConanSandboxServer.exe", "D:\\Conan Server 2"},
    {"pushd from %~dp0", "pushd \"%~dp0..\\Other\"\r\nstart \"\" ConanSandboxServer.exe", ".\\..\\Other"},
    {"popd returns", "pushd D:\\A\r\npopd\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd relative, the Shipping exe named directly: its install's root",
     "cd sub\r\nConanSandbox\\Binaries\\Win64\\ConanSandboxServer-Win64-Shipping.exe -log", ".\\sub"},
    {"cd without a folder prints it and changes nothing", "cd >> marker.txt\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd /d alone changes nothing", "cd /d\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd.. joined on", "cd..\r\nstart \"\" ConanSandboxServer.exe", ".\\.."},
    {"%~dp0 before the program", "\"%~dp0ConanSandboxServer.exe\" -log", "."},
    {"%~dp0 after a cd is still the tool's folder", "cd /d D:\\A\r\n\"%~DP0bin\\ConanSandboxServer.exe\"", ".\\bin"},
    {"a folder from a variable", "cd /d %SERVER%\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"a program from a variable", "start \"\" \"%SERVERDIR%\\ConanSandboxServer.exe\"", std::nullopt},
    {"a cd with a variable after the program counts for nothing", "start \"\" ConanSandboxServer.exe\r\ncd %X%", "."},
    {"a later absolute cd forgets an unknown one", "cd %X%\r\ncd /d E:\\S\r\nstart \"\" ConanSandboxServer.exe", "E:\\S"},
    {"no program", "echo ran>> ran1.txt", std::nullopt},
    {"remarks, labels and echo name nothing",
     "rem start \"\" D:\\x.exe\r\n:: cd /d D:\\y\r\n:loop\r\necho starting ConanSandboxServer.exe\r\n"
     "start \"\" ConanSandboxServer.exe",
     "."},
    {"start's title, switches and /D folder", "start \"Conan\" /high /D \"D:\\Srv\" ConanSandboxServer.exe -log",
     "D:\\Srv"},
    {"start with a title only starts no program",
     "start \"ConanSandboxServer.exe\"\r\ncd /d D:\\S\r\nstart \"\" ConanSandboxServer.exe", "D:\\S"},
    {"commands joined by &&", "cd /d D:\\A && start \"\" ConanSandboxServer.exe", "D:\\A"},
    {"slashes", "cd /d D:/A/B\r\nstart \"\" ConanSandboxServer.exe", "D:\\A\\B"},
    {"the server's name in capitals", "start \"\" CONANSANDBOXSERVER.EXE", "."},
    {"a double-byte folder name whose second byte is a backslash",
     "cd /d \"D:\\\x95\x5C\"\r\nstart \"\" ConanSandboxServer.exe", "D:\\\x95\x5C"},
};

// Runs each case with the watched name and the case's tool drive, naming the case on failure.
void expect_folders(std::span<const batch_case> cases) {
    for (const batch_case& c : cases)
        EXPECT_EQ(server_folder_in_batch(c.batch_file, watched, c.tool_drive), c.folder) << c.what;
}

TEST(ServerIdentity, TheServerFolderOfABatchFile) { expect_folders(batch_cases); }

// Only the server's own program names, in any letter case and with or without .exe, fix the
// folder. Other programs, such as steamcmd with its install-folder argument, are passed over, and
// a name that merely ends the same does not count.
const batch_case other_program_cases[] = {
    {"steamcmd updates the install before the start",
     "\"C:\\steamcmd\\steamcmd.exe\" +force_install_dir D:\\Conan +login anonymous +app_update 443030 +quit\r\n"
     "start \"\" \"D:\\Conan\\ConanSandboxServer.exe\" -log",
     "D:\\Conan"},
    {"an update batch file, steamcmd without a folder and a wait, cd on the way",
     "call update.bat\r\nsteamcmd.exe +login anonymous +quit\r\ntimeout /t 5 /nobreak >nul\r\ncd /d D:\\S\r\n"
     "start \"\" ConanSandboxServer.exe -log",
     "D:\\S"},
    {"the watched name, in another letter case",
     "start \"\" \"E:\\S\\ConanSandbox\\Binaries\\Win64\\conansandboxserver-win64-shipping.EXE\"", "E:\\S"},
    {"the server's name without .exe", "start \"\" /D D:\\S ConanSandboxServer -log", "D:\\S"},
    {"a name that only ends like the server's", "start \"\" D:\\S\\MyConanSandboxServer.exe", std::nullopt},
    {"other programs only", "steamcmd.exe +quit\r\nstart \"\" \"C:\\Tools\\backup.exe\"", std::nullopt},
};

TEST(ServerIdentity, OnlyTheServersProgramNamesItsFolder) { expect_folders(other_program_cases); }

// start's switches and one quoted title may come in any order. /D, /NODE and /AFFINITY each take
// the value after them, so that value is never read as the title or program.
const batch_case start_cases[] = {
    {"a switch before the title", "start /min \"Conan\" D:\\S\\ConanSandboxServer.exe", "D:\\S"},
    {"a switch before an empty title", "cd /d D:\\S\r\nstart /b \"\" ConanSandboxServer.exe", "D:\\S"},
    {"the title between switches", "start /high \"Conan\" /wait /b \"D:\\S\\ConanSandboxServer.exe\" -log", "D:\\S"},
    {"/D's quoted folder before the title", "start /D \"D:\\Srv\" \"Conan\" ConanSandboxServer.exe", "D:\\Srv"},
    {"/NODE and /AFFINITY take a value each",
     "cd /d D:\\S\r\nstart /node 1 /AFFINITY 0x3 \"Conan\" ConanSandboxServer.exe -log", "D:\\S"},
};

TEST(ServerIdentity, StartTakesSwitchesAndTitleInAnyOrder) { expect_folders(start_cases); }

// "服务器" below is code page 936 (the literals are); \xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8 is it in UTF-8.
// cmd reads a batch file in the console's code page: UTF-8 only after "chcp 65001".
const batch_case encoding_cases[] = {
    {"a code page 936 folder", "cd /d \"D:\\服务器\"\r\nstart \"\" ConanSandboxServer.exe", "D:\\服务器"},
    {"a code page 936 folder whose bytes happen to be UTF-8 too (小)", "cd /d D:\\小\r\nstart \"\" ConanSandboxServer.exe",
     "D:\\小"},
    {"a UTF-8 folder after chcp 65001, whose last byte read as code page 936 is a lone lead byte",
     "chcp 65001 >nul\r\ncd /d D:\\\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\r\nstart \"\" ConanSandboxServer.exe",
     "D:\\服务器"},
    {"a UTF-8 program path after @chcp 65001",
     "@chcp 65001\r\n\"D:\\\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\\ConanSandboxServer.exe\" -log", "D:\\服务器"},
    {"UTF-8 with a byte-order mark, as Notepad saved it",
     "\xEF\xBB\xBF@echo off\r\nchcp 65001\r\ncd /d D:\\\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\r\nstart \"\" ConanSandboxServer.exe",
     "D:\\服务器"},
    {"a byte-order mark before a blank line", "\xEF\xBB\xBF\r\ncd /d D:\\S\r\nstart \"\" ConanSandboxServer.exe", "D:\\S"},
    {"cmd cannot run a cd right after a byte-order mark",
     "\xEF\xBB\xBF" "cd /d D:\\S\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"a UTF-8 folder code page 936 cannot hold", "chcp 65001\r\ncd /d D:\\\xF0\x9F\x8E\xAE\r\nstart \"\" ConanSandboxServer.exe",
     std::nullopt},
    {"... such a character in a title only", "chcp 65001\r\ntitle \xF0\x9F\x8E\xAE\r\ncd /d D:\\S\r\nstart \"\" ConanSandboxServer.exe",
     "D:\\S"},
    {"a code page 936 command ending in a lone lead byte",
     "cd /d D:\\服务\xB7\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"a lead byte that would swallow a quote", "cd /d \"D:\\Caf\xE9\"\r\nstart \"\" ConanSandboxServer.exe",
     std::nullopt},
};

TEST(ServerIdentity, ABatchFileInCodePage936OrUtf8) { expect_folders(encoding_cases); }

const batch_case drive_root_cases[] = {
    {"the current drive's root", "\\ConanSandboxServer.exe -log", "\\"},
    {"a drive's root", "start \"\" D:\\ConanSandboxServer.exe", "D:\\"},
    {"cd \\: the tool's drive's root", "cd \\\r\nstart \"\" ConanSandboxServer.exe", "C:\\"},
    {"... whose letter the tool cannot tell (a share)", "cd \\\r\nstart \"\" ConanSandboxServer.exe", std::nullopt, '?'},
    {"cd \\ after cd /d: that drive's root", "cd /d E:\\S\r\ncd \\\r\nstart \"\" ConanSandboxServer.exe", "E:\\"},
    {"cd \\ on an unknown drive", "cd /d %X%\r\ncd \\\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"the Shipping exe's root, a drive's root",
     "D:\\ConanSandbox\\Binaries\\Win64\\ConanSandboxServer-Win64-Shipping.exe", "D:\\"},
};

TEST(ServerIdentity, AProgramInADrivesRoot) { expect_folders(drive_root_cases); }

// cmd keeps a folder for each drive and starts on the tool's (C: unless a row says).
const batch_case drive_change_cases[] = {
    {"a drive line, then cd from its root", "D:\r\ncd \\Conan\r\nstart \"\" ConanSandboxServer.exe", "D:\\Conan"},
    {"a drive line alone: that drive's folder is unknown", "D:\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"... but for the tool's own", "D:\r\nstart \"\" ConanSandboxServer.exe", ".", 'D'},
    {"a drive line, then a relative cd", "D:\r\ncd Conan\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"a drive line, then cd into it", "d:\r\ncd D:\\Games\\Conan Exiles Server\r\nstart \"\" ConanSandboxServer.exe",
     "D:\\Games\\Conan Exiles Server"},
    {"cd without /d to another drive stays in the tool's folder", "cd D:\\Conan\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"... and moves on the tool's drive", "cd D:\\Conan\r\nstart \"\" ConanSandboxServer.exe", "D:\\Conan", 'd'},
    {"... then that drive's line", "cd D:\\Conan\r\nD:\r\nstart \"\" ConanSandboxServer.exe", "D:\\Conan"},
    {"cd without /d on the current drive, in another letter case",
     "cd /d e:\\S\r\ncd E:\\T\r\nstart \"\" ConanSandboxServer.exe", "E:\\T"},
    {"back to a drive: its folder as left", "cd /d E:\\S\r\nD:\r\nE:\r\nstart \"\" ConanSandboxServer.exe", "E:\\S"},
    {"cd /d remembers the drive it leaves",
     "cd D:\\x\r\ncd /d D:\\y\r\ncd /d E:\\e\r\nD:\r\nstart \"\" ConanSandboxServer.exe", "D:\\y"},
    {"cd /d to a drive alone: its folder", "cd D:\\Conan\r\ncd /d D:\r\nstart \"\" ConanSandboxServer.exe", "D:\\Conan"},
    {"cd to a drive alone prints its folder", "cd /d D:\\x\r\ncd D:\r\nstart \"\" ConanSandboxServer.exe", "D:\\x"},
    {"%~d0: the tool's drive, in the folder left there",
     "cd /d C:\\steamcmd\r\nD:\r\n%~d0\r\nstart \"\" ConanSandboxServer.exe", "C:\\steamcmd"},
    {"%~d0 and a cd from its root", "cd /d D:\\x\r\n%~d0\r\ncd \\y\r\nstart \"\" ConanSandboxServer.exe", "C:\\y"},
    {"cd to %~dp0 without /d, from another drive", "cd /d D:\\steam\r\ncd \"%~dp0\"\r\nstart \"\" ConanSandboxServer.exe",
     "D:\\steam"},
    {"a folder relative to a drive's own: unknown", "cd /d D:Conan\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"a share's root is no drive's", "pushd \\\\srv\\share\\Conan\r\ncd \\Other\r\nstart \"\" ConanSandboxServer.exe",
     std::nullopt},
    {"a drive line after the start counts for nothing", "start \"\" ConanSandboxServer.exe\r\nD:", "."},
    {"a folder from a variable may lie on any drive", "cd /d %SERVER%\r\nC:\r\nstart \"\" ConanSandboxServer.exe",
     std::nullopt},
    {"... also without /d", "cd E:\\Conan\r\ncd %X%\r\nE:\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"popd goes back to the pushed folder; another drive keeps its own",
     "cd D:\\old\r\npushd E:\\x\r\ncd D:\\new\r\npopd\r\nD:\r\nstart \"\" ConanSandboxServer.exe", "D:\\new"},
    {"... and the drive it leaves keeps the pushed one", "pushd E:\\Conan\r\npopd\r\nE:\r\nstart \"\" ConanSandboxServer.exe",
     "E:\\Conan"},
    {"cd cannot stand in a share", "cd \\\\srv\\share\\Conan\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"a literal .\\ is the current folder", "cd /d D:\\A\r\ncd .\\B\r\nstart \"\" .\\ConanSandboxServer.exe", "D:\\A\\B"},
    {"a share with slashes", "cd /d //srv/share/x\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"a relative cd on an unknown folder loses that drive's only",
     "D:\r\ncd x\r\nC:\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd /d %~d0", "cd /d D:\\x\r\ncd /d %~d0\r\nstart \"\" ConanSandboxServer.exe", "."},
};

TEST(ServerIdentity, DrivesAndTheirFolders) { expect_folders(drive_change_cases); }

// Whole files as they are written. The first start fixes the answer, so the goto loop after it
// changes nothing. Tabs and @ before a command, LF line ends, blanks in quoted paths and a
// backslash after %~dp0 are all accepted.
const batch_case written_cases[] = {
    {"update in a loop, title, set, blank lines",
     "@echo off\r\ntitle Conan Exiles PvP\r\n\r\nset STEAMCMD=C:\\steamcmd\\steamcmd.exe\r\n"
     "cd /d \"%~dp0\"\r\n:loop\r\n"
     "\"%STEAMCMD%\" +force_install_dir \"%~dp0\" +login anonymous +app_update 443030 validate +quit\r\n"
     "echo 正在启动服务器...\r\nstart \"\" /high ConanSandboxServer.exe -log -userdir=PvP\r\n"
     "timeout /t 10\r\ngoto loop\r\n",
     "."},
    {"tabs, blanks in quoted paths, LF line ends",
     "\t@cd /d \"D:\\Game Servers\\Conan PvE\"\n"
     "\tstart \"Conan PvE\" /wait /b \"D:\\Game Servers\\Conan PvE\\ConanSandboxServer.exe\" -log\n",
     "D:\\Game Servers\\Conan PvE"},
    {"%~dp0 with a backslash after it", "start \"\" \"%~dp0\\ConanSandboxServer.exe\" -log", "."},
};

TEST(ServerIdentity, BatchFilesAsOperatorsWriteThem) { expect_folders(written_cases); }

// The binaries tail is removed in any letter case, with either slash or a trailing separator, and
// a drive's root comes back as D:\. A path without that whole tail is returned unchanged,
// including one whose first folder of the tail only ends the same.
TEST(ServerIdentity, TheRootOfAnInstallForItsBinariesFolder) {
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv\\ConanSandbox\\Binaries\\Win64")), L"C:\\srv");
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv\\conansandbox/binaries/WIN64\\")), L"C:\\srv");
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv")), L"C:\\srv");
    EXPECT_EQ(server_root_of(std::wstring_view(L"D:\\ConanSandbox\\Binaries\\Win64")), L"D:\\") << "a drive's root";
    EXPECT_EQ(server_root_of(std::wstring_view(L"\\")), L"\\");
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv\\MyConanSandbox\\Binaries\\Win64")),
              L"C:\\srv\\MyConanSandbox\\Binaries\\Win64");
}

// Folders compare by whole names, in any letter case, with either slash or a trailing separator. A
// folder does not lie in itself, and an empty folder holds nothing.
TEST(ServerIdentity, AFileLiesInAFolderByWholeNames) {
    EXPECT_TRUE(lies_in_folder(L"C:\\Srv\\x.exe", L"c:\\srv"));
    EXPECT_TRUE(lies_in_folder(L"C:\\Srv\\a\\b\\x.exe", L"C:/Srv/"));
    EXPECT_FALSE(lies_in_folder(L"C:\\Srv2\\x.exe", L"C:\\Srv")) << "a folder that only starts the same";
    EXPECT_FALSE(lies_in_folder(L"C:\\Srv", L"C:\\Srv"));
    EXPECT_FALSE(lies_in_folder(L"C:\\x.exe", L""));
}

// The -userdir value is read quoted or not, with the switch in any case. It is an empty string
// when there is none, and nullopt when it holds a variable, whose value cannot be known.
TEST(ServerIdentity, TheUserDirOfABatchFileOrACommandLine) {
    EXPECT_EQ(known_user_dir("\"C:\\s\\x.exe\" ConanSandbox -log -userdir=\"My Two\" -Port=7777"), "My Two");
    EXPECT_EQ(known_user_dir("start \"\" x.exe -log"), "");
    EXPECT_EQ(known_user_dir("start \"\" x.exe -USERDIR=One"), "One");
    EXPECT_EQ(known_user_dir("start \"\" x.exe -userdir=%INST%"), std::nullopt);
}

const slot_server known{L"C:\\Srv", "Two"};
// The third field is compared with a process's identity; the subst-drive and 8.3 cases show it
// matching where the path does not.
const slot_server identified{L"C:\\Srv", "Two", L"0001-00ab"};

struct owner_case {
    const char* what;
    slot_server wanted;
    process_facts process;
    server_owner owner;
};

// A process started by the slot's last restart is the slot's wherever it lies. An unreadable path
// or command line, or a slot without its folder or a fixed -userdir, gives cannot_tell. Otherwise
// the process is the slot's when its path lies in or below the folder, or both identities match,
// and its -userdir matches in any letter case. A missing -userdir does not match one the slot has.
const owner_case owner_cases[] = {
    {"its folder and -userdir", known, {false, L"C:\\Srv\\x.exe", "Two"}, server_owner::slot},
    {"below its folder, -userdir in another letter case", known,
     {false, L"c:\\srv\\ConanSandbox\\Binaries\\Win64\\x.exe", "two"}, server_owner::slot},
    {"another folder", known, {false, L"D:\\Srv\\x.exe", "Two"}, server_owner::other},
    {"a folder whose name starts the same", known, {false, L"C:\\Srv2\\x.exe", "Two"}, server_owner::other},
    {"another instance", known, {false, L"C:\\Srv\\x.exe", "One"}, server_owner::other},
    {"no -userdir where the slot has one", known, {false, L"C:\\Srv\\x.exe", ""}, server_owner::other},
    {"started by the slot's last restart, wherever it lies", known, {true, L"E:\\x.exe", "Nine"},
     server_owner::slot},
    {"a process that cannot be opened", known, {false, std::nullopt, std::nullopt}, server_owner::cannot_tell},
    {"a command line that cannot be read", known, {false, L"C:\\Srv\\x.exe", std::nullopt},
     server_owner::cannot_tell},
    {"a slot that does not know its folder", {std::nullopt, ""}, {false, L"C:\\Srv\\x.exe", ""},
     server_owner::cannot_tell},
    {"a slot whose -userdir holds a variable", {L"C:\\Srv", std::nullopt}, {false, L"C:\\Srv\\x.exe", ""},
     server_owner::cannot_tell},
    {"its folder by another spelling (a subst drive): the folder's identity tells", identified,
     {false, L"S:\\x.exe", "Two", L"0001-00ab"}, server_owner::slot},
    {"... and its 8.3 name", identified, {false, L"C:\\SRVFOL~1\\ConanSandbox\\Binaries\\Win64\\x.exe", "Two", L"0001-00ab"},
     server_owner::slot},
    {"another folder of another identity", identified, {false, L"S:\\x.exe", "Two", L"0001-00cd"}, server_owner::other},
    {"its identity, another instance", identified, {false, L"S:\\x.exe", "One", L"0001-00ab"}, server_owner::other},
};

TEST(ServerIdentity, WhoseServerAProcessIs) {
    for (const owner_case& c : owner_cases) EXPECT_EQ(owner_of(c.wanted, c.process), c.owner) << c.what;
}

using owner = server_owner;

struct look_case {
    const char* what;
    // Each process carries its id, the owner judged and whether it could be read. server_known is
    // whether the slot knows its server, own_just_ended whether its own process ended since the
    // last look, and set_aside_before the ids set aside at earlier looks. The expected own ids,
    // newly set-aside ids and cannot_tell follow.
    std::vector<judged_process> processes;  // id, owner, unreadable
    bool server_known, own_just_ended;
    std::vector<unsigned long> set_aside_before;
    std::vector<unsigned long> own, set_aside;
    bool cannot_tell;
};

// With its server known, an unreadable process beside the slot's own, or seen just as its own
// ended, is set aside. At a later look it stays aside without being listed again. A new unreadable
// one with the slot's own not seen makes cannot_tell true. Without a known server, processes it
// cannot tell count as its own and cannot_tell is true.
const look_case look_cases[] = {
    {"its own and another's", {{1, owner::slot, false}, {2, owner::other, false}}, true, false, {}, {1}, {}, false},
    {"one that cannot be read beside its own: another account's server, set aside",
     {{1, owner::slot, false}, {2, owner::cannot_tell, true}}, true, false, {}, {1}, {2}, false},
    {"... its own just ended: the one it could not read ran beside it", {{2, owner::cannot_tell, true}}, true, true, {},
     {}, {2}, false},
    {"... and at a later look it stays aside, said once", {{2, owner::cannot_tell, true}}, true, false, {2}, {}, {},
     false},
    {"a new one that cannot be read, its own not seen: might be its own", {{3, owner::cannot_tell, true}}, true, false,
     {2}, {}, {}, true},
    {"never knew its server: any it cannot tell counts as running", {{2, owner::cannot_tell, true}}, false, true, {},
     {2}, {}, true},
    {"going by the name, its restart's beside others", {{1, owner::slot, false}, {2, owner::cannot_tell, false}}, false,
     false, {}, {1, 2}, {}, true},
    {"none of its name", {}, true, true, {}, {}, {}, false},
};

TEST(ServerIdentity, AProcessThatCannotBeReadHidesNoCrashOfTheSlotsOwnServer) {
    for (const look_case& c : look_cases) {
        const slot_look look = look_at(c.processes, c.server_known, c.own_just_ended, c.set_aside_before);
        EXPECT_EQ(look.own, c.own) << c.what;
        EXPECT_EQ(look.set_aside, c.set_aside) << c.what;
        EXPECT_EQ(look.cannot_tell, c.cannot_tell) << c.what;
    }
}

// Two slots share a server only when both folders are known and equal, in any letter case and with
// or without a trailing separator, and their -userdir values match in any case. A subfolder does
// not count, and neither do two unknown folders.
TEST(ServerIdentity, TwoSlotsWatchOneServerOnlyWhenBothKnowIt) {
    EXPECT_TRUE(same_server(known, {L"c:\\srv\\", "TWO"}));
    EXPECT_FALSE(same_server(known, {L"C:\\Srv", "One"}));
    EXPECT_FALSE(same_server(known, {L"C:\\Srv\\Sub", "Two"}));
    EXPECT_FALSE(same_server({std::nullopt, "Two"}, {std::nullopt, "Two"}));
}

}  // namespace
