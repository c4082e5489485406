/*
 * Tests find_launch_switch, which reads a server's batch file and returns the first live
 * occurrence of a launch switch with its value and its text as written. Also tests the two helpers
 * built on it: user_dir_of, and overriding_switches, which lists switches whose values differ from
 * the window's. Each case gives a file's bytes, a switch name with its equals sign, and the
 * expected value and as-written text, both empty when nothing is found.
 */
#include "settings/launch_switches.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/settings_map.h"

namespace {

struct switch_case {
    const char* what;
    const char* batch_file;
    const char* name;
    // value loses its quotes. as_written keeps them as the file has them, except a quote opened
    // before the switch: "-Port=7779" is written -Port=7779.
    std::optional<std::string> value, as_written;
};

// Names match in any letter case but only from a word's start, so -QueryPort= and a-Port= never
// give -Port=; the first match in file order wins. A value ends at a blank or tab unless quoted,
// and an open quote runs to the line end. Lines of rem, ::, echo and title are skipped, as is a
// remark after &, while commands after & or && are read. A chcp 65001 that runs makes later bytes
// UTF-8, returned in code page 936. Variables stay unexpanded.
const switch_case switch_cases[] = {
    {"after the program", "@echo off\r\nstart \"\" \"ConanSandboxServer.exe\" -Port=7779 -log\r\n", "-Port=", "7779",
     "-Port=7779"},
    {"-QueryPort= is not -Port=", "start ConanSandboxServer.exe -QueryPort=27016\r\n", "-Port=", {}, {}},
    {"each beside the other", "start ConanSandboxServer.exe -QueryPort=27016 -Port=7779\r\n", "-QueryPort=",
     "27016", "-QueryPort=27016"},
    {"letter case", "start ConanSandboxServer.exe -PORT=7779\r\n", "-Port=", "7779", "-PORT=7779"},
    {"rem lines", "rem -Port=1\r\nREM\t-Port=2\r\n@rem -Port=3\r\n  Rem -Port=4\nstart x.exe -Port=5", "-Port=", "5",
     "-Port=5"},
    {":: lines", ":: -Port=1\r\n  :: -Port=2\r\nstart x.exe -Port=3\r\n", "-Port=", "3", "-Port=3"},
    {"a word that only starts with rem", "remote.exe -Port=6\r\n", "-Port=", "6", "-Port=6"},
    {"a quoted value", "start x.exe -ServerName=\"My Server\" -log\r\n", "-ServerName=", "My Server",
     "-ServerName=\"My Server\""},
    {"a quote before the switch", "start x.exe \"-Port=7779\"\r\n", "-Port=", "7779", "-Port=7779"},
    {"a quoted switch holding a blank", "start x.exe \"-userdir=D:\\Conan Two\" -log\r\n", "-userdir=", "D:\\Conan Two",
     "-userdir=D:\\Conan Two"},
    {"after a closed quote", "\"C:\\My Server\\x.exe\" -Port=7 \"-log\"\r\n", "-Port=", "7", "-Port=7"},
    {"a quote left open runs to the line end", "x.exe -ServerName=\"My Server\r\n", "-ServerName=", "My Server",
     "-ServerName=\"My Server"},
    {"the first of two", "x.exe -Port=1 -Port=2\r\nx.exe -Port=3\r\n", "-Port=", "1", "-Port=1"},
    {"the first over two lines", "x.exe -log\nx.exe -Port=3\n", "-Port=", "3", "-Port=3"},
    {"UTF-8 after chcp 65001, read as code page 936 (存档)", "chcp 65001 >nul\r\nx.exe -userdir=\xE5\xAD\x98\xE6\xA1\xA3\r\n",
     "-userdir=", "存档", "-userdir=存档"},
    {"an echo line prints the switch and passes it to nothing",
     "echo Starting with -userdir=Old\r\n@ECHO.-Port=1\r\nstart x.exe -userdir=New -Port=2\r\n", "-userdir=", "New",
     "-userdir=New"},
    {"a window's title", "title Conan -Port=9\r\nx.exe -Port=2\r\n", "-Port=", "2", "-Port=2"},
    {"a remark after & on a command's line", "cd /d D:\\Conan & rem was -userdir=Srv1\r\nstart \"\" x.exe -userdir=Srv2\r\n",
     "-userdir=", "Srv2", "-userdir=Srv2"},
    {"a command after an echo on its line", "@echo off & start \"\" x.exe -userdir=Srv2\r\n", "-userdir=", "Srv2",
     "-userdir=Srv2"},
    {"a word that only starts with echo", "echoserver.exe -Port=3\r\n", "-Port=", "3", "-Port=3"},
    {"chcp's text in an echo changes no code page",
     "echo run chcp 65001 first\r\nx.exe -userdir=\xD0\xA1\r\n", "-userdir=", "\xD0\xA1", "-userdir=\xD0\xA1"},  // 小, valid UTF-8 too
    {"chcp quoted in an echo", "echo \"then & chcp 65001\"\r\nx.exe -userdir=\xD0\xA1\r\n", "-userdir=", "\xD0\xA1",
     "-userdir=\xD0\xA1"},
    {"chcp with two blanks", "chcp  65001\r\nx.exe -userdir=\xE5\xAD\x98\xE6\xA1\xA3\r\n", "-userdir=", "存档", "-userdir=存档"},
    {"a code page that only starts with 65001", "chcp 650010\r\nx.exe -userdir=\xD0\xA1\r\n", "-userdir=", "\xD0\xA1",
     "-userdir=\xD0\xA1"},
    {"chcp after the failed first command of a byte-order mark's line",
     "\xEF\xBB\xBF@echo off & chcp 65001 >nul\r\nx.exe -userdir=\xE5\xAD\x98\xE6\xA1\xA3\r\n", "-userdir=", "存档",
     "-userdir=存档"},
    {"chcp after &&", "@echo off && chcp 65001 >nul\r\nx.exe -userdir=\xE5\xAD\x98\xE6\xA1\xA3\r\n", "-userdir=",
     "存档", "-userdir=存档"},
    {"chcp right after a byte-order mark runs nothing",
     "\xEF\xBB\xBF" "chcp 65001\r\nx.exe -userdir=\xE5\xAD\x98\xE6\xA1\xA3\r\n", "-userdir=",
     "\xE5\xAD\x98\xE6\xA1\xA3", "-userdir=\xE5\xAD\x98\xE6\xA1\xA3"},
    {"a byte-order mark takes the first line's switch along", "\xEF\xBB\xBFx.exe -Port=1\r\n", "-Port=", "1", "-Port=1"},
    {"not inside a word", "x.exe a-Port=1 /-Port=2\r\n", "-Port=", {}, {}},
    {"at the start of a line", "-Port=8\r\n", "-Port=", "8", "-Port=8"},
    {"an empty value", "x.exe -Port= -log\r\n", "-Port=", "", "-Port="},
    {"a Chinese name in code page 936", "x.exe -ServerName=\xB7\xFE\xCE\xF1 -log\r\n", "-ServerName=",
     "\xB7\xFE\xCE\xF1", "-ServerName=\xB7\xFE\xCE\xF1"},
    {"tabs around it", "x.exe\t-MaxPlayers=40\t-log", "-MaxPlayers=", "40", "-MaxPlayers=40"},
    {"after an equals sign, in a variable", "set ARGS=-Port=7777 -log\r\nstart x.exe %ARGS%\r\n", "-Port=", "7777",
     "-Port=7777"},
    {"a quoted variable", "set \"ARGS=-MaxPlayers=40\"\r\n", "-MaxPlayers=", "40", "-MaxPlayers=40"},
    {"a quoted variable of several switches", "set \"ARGS=-Port=7777 -QueryPort=27015\"\r\nstart x.exe %ARGS%\r\n",
     "-Port=", "7777", "-Port=7777"},
    {"a variable's value", "set INST=Srv2\r\nx.exe -userdir=%INST%\r\n", "-userdir=", "%INST%", "-userdir=%INST%"},
};

TEST(LaunchSwitches, FoundAsTheServerReadsThem) {
    for (const switch_case& c : switch_cases) {
        const auto found = find_launch_switch(c.batch_file, c.name);
        // Both fields are compared as optionals, so a switch found where none should be fails too.
        EXPECT_EQ(found ? std::optional(found->value) : std::nullopt, c.value) << c.what;
        EXPECT_EQ(found ? std::optional(found->as_written) : std::nullopt, c.as_written) << c.what;
    }
}

TEST(LaunchSwitches, UserDir) {
    // The value comes back unquoted and in any letter case of the name; a file whose only -userdir
    // is on a rem line gives an empty string.
    EXPECT_EQ(user_dir_of("start x.exe -userdir=Alt -log\r\n"), "Alt");
    EXPECT_EQ(user_dir_of("start x.exe -UserDir=\"Two Words\"\r\n"), "Two Words");
    EXPECT_EQ(user_dir_of("rem -userdir=Alt\r\nstart x.exe\r\n"), "");
}

TEST(LaunchSwitches, OnlyThoseThatDifferFromTheWindowInTheMapsOrder) {
    // Window texts are set for three rows and left empty for the rest.
    std::vector<std::string> texts(settings_map.size());
    for (std::size_t row = 0; row < settings_map.size(); ++row) {
        if (settings_map[row].source == control::服务器端口) texts[row] = "7777";
        if (settings_map[row].source == control::服务器名称输入框) texts[row] = "\xB7\xFE";
        if (settings_map[row].source == control::人数上限下拉框) texts[row] = "40";
    }
    EXPECT_EQ(overriding_switches("x.exe -log\r\n", texts), "");
    // Matching values, including the name in the same bytes as the window's, list nothing.
    EXPECT_EQ(overriding_switches("x.exe -Port=7777 -MaxPlayers=40 -ServerName=\xB7\xFE\r\n", texts), "");
    // Differing switches come as written, quotes kept, each after a newline, in the map's row
    // order rather than the file's. QueryPort=1 differs from its empty window text.
    EXPECT_EQ(overriding_switches("x.exe -Port=7779 -QueryPort=1 -ServerName=\"\xB7\xFE 2\"\r\n", texts),
              "\n-ServerName=\"\xB7\xFE 2\"\n-QueryPort=1\n-Port=7779");
    // A value holding a variable is listed whether it is a port or -userdir, while a plain
    // -userdir=Alt is not.
    EXPECT_EQ(overriding_switches("x.exe -Port=%PORT% -userdir=Alt\r\n", texts), "\n-Port=%PORT%")
        << "a value the tool cannot resolve is never the window's";
    EXPECT_EQ(overriding_switches("x.exe -Port=7777 -userdir=\"%INST%\"\r\n", texts), "\n-userdir=\"%INST%\"")
        << "nor is a Saved folder it cannot know";
}

}  // namespace
