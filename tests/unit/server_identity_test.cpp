#include "watchdog/server_identity.h"

#include <gtest/gtest.h>

namespace {

struct batch_case {
    const char* what;
    const char* batch_file;
    std::optional<std::string> folder;
};

const batch_case batch_cases[] = {
    {"the sample batch file: the bootstrap beside the tool", "@echo off\r\nstart \"\" \"ConanSandboxServer.exe\" -log\r\n", "."},
    {"no cd, the program itself on the line", "ConanSandboxServer.exe -log", "."},
    {"cd /d into another install", "cd /d \"D:\\ConanServer2\"\r\nstart \"\" ConanSandboxServer.exe -log", "D:\\ConanServer2"},
    {"cd with blanks and no quotes", "cd D:\\Conan Server 2\r\nstart ConanSandboxServer.exe", "D:\\Conan Server 2"},
    {"pushd from %~dp0", "pushd \"%~dp0..\\Other\"\r\nstart \"\" ConanSandboxServer.exe", ".\\..\\Other"},
    {"popd returns", "pushd D:\\A\r\npopd\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd relative, the Shipping exe named directly: its install's root",
     "cd sub\r\nConanSandbox\\Binaries\\Win64\\ConanSandboxServer-Win64-Shipping.exe -log", ".\\sub"},
    {"cd without a folder prints it and changes nothing", "cd >> marker.txt\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd /d alone changes nothing", "cd /d\r\nstart \"\" ConanSandboxServer.exe", "."},
    {"cd.. joined on", "cd..\r\nstart \"\" x.exe", ".\\.."},
    {"%~dp0 before the program", "\"%~dp0ConanSandboxServer.exe\" -log", "."},
    {"%~dp0 after a cd is still the tool's folder", "cd /d D:\\A\r\n\"%~DP0bin\\x.exe\"", ".\\bin"},
    {"a folder from a variable", "cd /d %SERVER%\r\nstart \"\" ConanSandboxServer.exe", std::nullopt},
    {"a program from a variable", "start \"\" \"%SERVERDIR%\\ConanSandboxServer.exe\"", std::nullopt},
    {"a cd with a variable after the program counts for nothing", "start \"\" x.exe\r\ncd %X%", "."},
    {"a later absolute cd forgets an unknown one", "cd %X%\r\ncd /d E:\\S\r\nstart \"\" x.exe", "E:\\S"},
    {"no program", "echo ran>> ran1.txt", std::nullopt},
    {"remarks, labels and echo name nothing",
     "rem start \"\" D:\\x.exe\r\n:: cd /d D:\\y\r\n:loop\r\necho starting ConanSandboxServer.exe\r\n"
     "start \"\" ConanSandboxServer.exe",
     "."},
    {"start's title, switches and /D folder", "start \"Conan\" /high /D \"D:\\Srv\" ConanSandboxServer.exe -log",
     "D:\\Srv"},
    {"start with a title only starts no program", "start \"ConanSandboxServer.exe\"\r\nstart \"\" y.exe", "."},
    {"commands joined by &&", "cd /d D:\\A && start \"\" ConanSandboxServer.exe", "D:\\A"},
    {"slashes", "cd /d D:/A/B\r\nstart \"\" x.exe", "D:\\A\\B"},
    {"a program named .EXE in capitals", "start \"\" SERVER.EXE", "."},
    {"a double-byte folder name whose second byte is a backslash",
     "cd /d \"D:\\\x95\x5C\"\r\nstart \"\" x.exe", "D:\\\x95\x5C"},
};

TEST(ServerIdentity, TheServerFolderOfABatchFile) {
    for (const batch_case& c : batch_cases) EXPECT_EQ(server_folder_in_batch(c.batch_file), c.folder) << c.what;
}

TEST(ServerIdentity, TheRootOfAnInstallForItsBinariesFolder) {
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv\\ConanSandbox\\Binaries\\Win64")), L"C:\\srv");
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv\\conansandbox/binaries/WIN64\\")), L"C:\\srv");
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv")), L"C:\\srv");
    EXPECT_EQ(server_root_of(std::wstring_view(L"C:\\srv\\MyConanSandbox\\Binaries\\Win64")),
              L"C:\\srv\\MyConanSandbox\\Binaries\\Win64");
}

TEST(ServerIdentity, AFileLiesInAFolderByWholeNames) {
    EXPECT_TRUE(lies_in_folder(L"C:\\Srv\\x.exe", L"c:\\srv"));
    EXPECT_TRUE(lies_in_folder(L"C:\\Srv\\a\\b\\x.exe", L"C:/Srv/"));
    EXPECT_FALSE(lies_in_folder(L"C:\\Srv2\\x.exe", L"C:\\Srv")) << "a folder that only starts the same";
    EXPECT_FALSE(lies_in_folder(L"C:\\Srv", L"C:\\Srv"));
    EXPECT_FALSE(lies_in_folder(L"C:\\x.exe", L""));
}

TEST(ServerIdentity, TheUserDirOfABatchFileOrACommandLine) {
    EXPECT_EQ(known_user_dir("\"C:\\s\\x.exe\" ConanSandbox -log -userdir=\"My Two\" -Port=7777"), "My Two");
    EXPECT_EQ(known_user_dir("start \"\" x.exe -log"), "");
    EXPECT_EQ(known_user_dir("start \"\" x.exe -USERDIR=One"), "One");
    EXPECT_EQ(known_user_dir("start \"\" x.exe -userdir=%INST%"), std::nullopt);
}

const slot_server known{L"C:\\Srv", "Two"};

struct owner_case {
    const char* what;
    slot_server wanted;
    process_facts process;
    server_owner owner;
};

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
};

TEST(ServerIdentity, WhoseServerAProcessIs) {
    for (const owner_case& c : owner_cases) EXPECT_EQ(owner_of(c.wanted, c.process), c.owner) << c.what;
}

TEST(ServerIdentity, TwoSlotsWatchOneServerOnlyWhenBothKnowIt) {
    EXPECT_TRUE(same_server(known, {L"c:\\srv\\", "TWO"}));
    EXPECT_FALSE(same_server(known, {L"C:\\Srv", "One"}));
    EXPECT_FALSE(same_server(known, {L"C:\\Srv\\Sub", "Two"}));
    EXPECT_FALSE(same_server({std::nullopt, "Two"}, {std::nullopt, "Two"}));
}

}  // namespace
