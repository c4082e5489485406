/*
 * Checks keep_settings, which compares a server's config layer files before and after an update
 * and writes back, through a caller-supplied replacer, the files whose effective settings the
 * update changed. kept_layer_paths lists the shipped layers and each -userdir= value's Saved
 * files; files_at looks each path up in a map of path text to bytes. The after state is built by
 * laying the update's files over the before state. The result gives the names of the settings
 * written and the paths that could not be read or replaced.
 */
#include "settings/settings_kept.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Paths of the shipped layers, as server_path texts; the cases key files and compare paths by
// these strings.
const std::string base_engine = "/Engine/Config/BaseEngine.ini";
const std::string default_engine = "/conanSandbox/config/DefaultEngine.ini";
const std::string default_game = "/conanSandbox/config/DefaultGame.ini";
const std::string default_settings = "/conanSandbox/config/DefaultServerSettings.ini";

// Path text of a file in a -userdir= value's Saved folder. saved_folder_path's result is
// dereferenced without a check, so only plain values are passed here.
std::string saved(std::string_view user_dir, std::string_view name) {
    return saved_folder_path(user_dir)->text + std::string(name);
}

// Files by their paths' texts; those not given are not there, one given as
// nothing cannot be read.
using given_files = std::map<std::string, std::optional<std::string>>;

// A path missing from given becomes empty bytes, a file that is not there, while a path given as
// nullopt stays nullopt, a file that cannot be read. Files come back in the order of paths.
std::vector<layer_file> files_at(const std::vector<server_path>& paths, const given_files& given) {
    std::vector<layer_file> files;
    for (const server_path& path : paths) {
        const auto found = given.find(path.text);
        files.push_back({path, found == given.end() ? std::optional<std::string>("") : found->second});
    }
    return files;
}

// A one-key Game.ini section setting MaxPlayers, as game("70") for a raised limit.
std::string game(std::string_view limit) { return "[/Script/Engine.GameSession]\r\nMaxPlayers=" + std::string(limit) + "\r\n"; }
// The new build's file: the stock limit, and a key of its own.
const std::string stock_game = "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\nMaxIdleTime=600\r\n";
const std::string stock_settings = "[ServerSettings]\r\nAdminPassword=\r\nPVPEnabled=False\r\n";
const std::string name_in_utf8 = "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8 1";  // 服务器 1

struct kept_case {
    const char* what;
    std::vector<std::string> user_dirs;
    given_files before;
    given_files update;   // the files the update replaced, with their new bytes
    given_files written;  // the files written back, with their bytes
    // Names of the settings reported as written back, in keep_settings' order, each once even
    // across several -userdir= values.
    std::vector<std::string> names;
    // Paths reported instead of written: files unreadable after the update or whose replacement
    // failed.
    std::vector<std::string> unwritable;
    std::set<std::string> refused = {};  // files whose replacement fails
};

// Across the cases a shipped value is put back only when no Saved file held it, a value the update
// did not change keeps its bytes with spacing and quotes, and a Saved file unreadable before
// blocks any write.
const kept_case kept_cases[] = {
    {"a shipped file whose limit the update reset: written back, the new build's other key kept",
     {""},
     {{default_game, game("70")}},
     {{default_game, stock_game}},
     {{default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=70\r\nMaxIdleTime=600\r\n"}},
     {"服务器人数上限"},
     {}},
    {"held in the Saved file: the update changes nothing the server uses",
     {""},
     {{default_game, game("70")}, {saved("", "Game.ini"), game("60")}},
     {{default_game, stock_game}},
     {},
     {},
     {}},
    {"a setting the update did not change keeps its bytes",
     {""},
     {{default_settings, "[ServerSettings]\r\nAdminPassword = \"se cret\" \r\nPVPEnabled=True\r\n"}},
     {{default_settings, "[ServerSettings]\r\nAdminPassword = \"se cret\" \r\nPVPEnabled=False\r\n"}},
     {{default_settings, "[ServerSettings]\r\nAdminPassword = \"se cret\" \r\nPVPEnabled=True\r\n"}},
     {"服务器模式"},
     {}},
    {"two -userdir= values: each server's own layers decide, each name once",
     {"One", "Two"},
     {{default_game, game("70")},
      {default_settings, "[ServerSettings]\r\nAdminPassword=secret\r\nPVPEnabled=True\r\n"},
      {saved("One", "Game.ini"), game("60")},
      {saved("Two", "ServerSettings.ini"), "[ServerSettings]\r\nPVPEnabled=True\r\n"}},
     {{default_game, stock_game}, {default_settings, stock_settings}},
     {{default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=70\r\nMaxIdleTime=600\r\n"},
      {default_settings, "[ServerSettings]\r\nAdminPassword=secret\r\nPVPEnabled=True\r\n"}},
     {"服务器人数上限", "服务器管理密码", "服务器模式"},
     {}},
    {"a -userdir= with a variable: the layers below Saved",
     {"%INST%"},
     {{default_game, game("70")}},
     {{default_game, game("40")}},
     {{default_game, game("70")}},
     {"服务器人数上限"},
     {}},
    {"the name, UTF-8 in its file, comes back byte for byte",
     {""},
     {{default_engine, "[OnlineSubsystemSteam]\r\nServerName=" + name_in_utf8 + "\r\n"}},
     {{default_engine, "[OnlineSubsystemSteam]\r\nServerName=New Server\r\n"}},
     {{default_engine, "[OnlineSubsystemSteam]\r\nServerName=" + name_in_utf8 + "\r\n"}},
     {"服务器名称"},
     {}},
    {"a key the update put into a higher shipped file: written there too",
     {""},
     {{base_engine, "[URL]\r\nPort=7779\r\n"}},
     {{default_engine, "[URL]\r\nPort=7777\r\n"}},
     {{default_engine, "[URL]\r\nPort=7779\r\n"}},
     {"服务器端口"},
     {}},
    {"a key no file held stays as the update added it",
     {""},
     {{default_game, "[/Script/Engine.GameSession]\r\n"}},
     {{default_game, game("40")}},
     {},
     {},
     {}},
    {"a Saved file that could not be read before: its settings cannot be told",
     {""},
     {{default_game, game("70")}, {saved("", "Game.ini"), std::nullopt}},
     {{default_game, game("40")}, {saved("", "Game.ini"), game("60")}},
     {},
     {},
     {}},
    {"a file that became unreadable is named; the others are written",
     {""},
     {{default_game, game("70")}, {default_settings, "[ServerSettings]\r\nAdminPassword=secret\r\n"}},
     {{default_game, std::nullopt}, {default_settings, "[ServerSettings]\r\nAdminPassword=\r\n"}},
     {{default_settings, "[ServerSettings]\r\nAdminPassword=secret\r\n"}},
     {"服务器管理密码"},
     {default_game}},
    {"a home unreadable after the update whose settings the Saved file holds is not named",
     {""},
     {{default_game, game("70")},
      {default_settings, "[ServerSettings]\r\nAdminPassword=secret\r\n"},
      {saved("", "ServerSettings.ini"), "[ServerSettings]\r\nAdminPassword=saved\r\nPVPEnabled=True\r\n"}},
     {{default_game, game("40")}, {default_settings, std::nullopt}},
     {{default_game, game("70")}},
     {"服务器人数上限"},
     {}},
    {"a file whose replacement fails is named, its setting not",
     {""},
     {{default_game, game("70")}},
     {{default_game, game("40")}},
     {},
     {},
     {default_game},
     {default_game}},
};

TEST(SettingsKept, WhatTheUpdateChangedIsWrittenBackAsADeployWritesIt) {
    for (const kept_case& c : kept_cases) {
        SCOPED_TRACE(c.what);
        const std::vector<server_path> paths = kept_layer_paths(c.user_dirs);
        // after starts as a copy of before, and the update's files replace or add entries, so
        // files the update did not touch keep their old bytes; a nullopt in update makes that file
        // unreadable afterwards.
        given_files after = c.before;
        for (const auto& [path, bytes] : c.update) after[path] = bytes;
        given_files written;
        // Stands in for writing a file: a path in refused reports failure and records nothing; any
        // other path has its bytes recorded, so written holds exactly what was put back.
        const file_replacer replace = [&](const layer_file& file) {
            if (c.refused.contains(file.path.text)) return false;
            written[file.path.text] = file.bytes;
            return true;
        };
        // Both states are built over the same path list, so before and after line up file for
        // file.
        const kept_settings kept = keep_settings(files_at(paths, c.before), files_at(paths, after), c.user_dirs, replace);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(kept.written, c.names);
        std::vector<std::string> unwritable;
        for (const server_path& path : kept.unwritable) unwritable.push_back(path.text);
        EXPECT_EQ(unwritable, c.unwritable);
    }
}

TEST(SettingsKept, EachFileOfTheServersLayersOnce) {
    std::vector<std::string> texts;
    // Passes "" twice, "One" and "%N%": the repeated value adds nothing, the value with a variable
    // adds no Saved files, and base_engine comes once, after the first value's six files.
    for (const server_path& path : kept_layer_paths(std::vector<std::string>{"", "One", "%N%", ""})) texts.push_back(path.text);
    EXPECT_EQ(texts, (std::vector<std::string>{default_engine, saved("", "Engine.ini"), default_game,
                                               saved("", "Game.ini"), default_settings, saved("", "ServerSettings.ini"),
                                               base_engine, saved("One", "Engine.ini"), saved("One", "Game.ini"),
                                               saved("One", "ServerSettings.ini")}));
}

}  // namespace
