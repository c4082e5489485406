/*
 * Checks how settings are read from and written back to a stack of ini layers: the server's own
 * Default files, the Saved files under a folder derived from -userdir, and BaseEngine.ini. The
 * helpers turn a map of path texts to bytes into layer_file entries in the order layer_file_paths
 * gives, and wrap them in a file_lookup for loaded_text. Load tests expect the text of the highest
 * layer that holds a key. Deploy tests load every row's text, apply edits and run deploy_to_files
 * on a copy, then compare each file's bytes and the files reported as unwritable. The same Saved
 * folder must go to layer_files and to loaded_text, because the lookup throws on any path outside
 * its set.
 */
#include "settings/settings_layers.h"

#include <gtest/gtest.h>

#include <map>

#include "utf16_file.h"

namespace {

// The Saved folder for an empty -userdir, which the first saved_folder_cases row expects to be
// /ConanSandbox/Saved/Config/WindowsServer/; the saved_* texts below dereference it, so it must
// hold a value.
const std::optional<server_path> saved = saved_folder_path("");

const std::string base_engine = "/Engine/Config/BaseEngine.ini";
// These texts must equal the texts layer_file_paths yields, letter case included, since
// given_files finds files by exact string comparison.
const std::string default_engine = "/conanSandbox/config/DefaultEngine.ini";
const std::string default_game = "/conanSandbox/config/DefaultGame.ini";
const std::string default_settings = "/conanSandbox/config/DefaultServerSettings.ini";
const std::string saved_engine = saved->text + "Engine.ini";
const std::string saved_game = saved->text + "Game.ini";
const std::string saved_settings = saved->text + "ServerSettings.ini";

// The files of the settings' layers by their paths' texts; those not given are not
// there. A file given as nothing cannot be read.
using given_files = std::map<std::string, std::optional<std::string>>;

// Walks the layer paths in their own order and pairs each with its given bytes. A path not in
// given gets an empty string, so it reads as a file with no lines, while a given nullopt stays
// unreadable. With the default folder the result has seven entries and with nullopt four, as the
// order test shows.
std::vector<layer_file> layer_files(const given_files& given, const std::optional<server_path>& saved_folder = saved) {
    std::vector<layer_file> files;
    for (const server_path& path : layer_file_paths(saved_folder)) {
        const auto found = given.find(path.text);
        files.push_back({path, found == given.end() ? std::optional<std::string>("") : found->second});
    }
    return files;
}

// Lookups into the files, which the lookup keeps.
file_lookup lookup(std::vector<layer_file> files) {
    // The vector is moved into the closure and the returned reference points into that copy, so it
    // stays valid only while the file_lookup lives. Paths compare as whole server_path values,
    // flag included. A path outside the set throws, so a loader that reads a file the layers do
    // not list fails the test instead of seeing nothing.
    return [files = std::move(files)](const server_path& path) -> const std::optional<std::string>& {
        for (const layer_file& file : files)
            if (file.path == path) return file.bytes;
        throw std::logic_error("a path that is no layer's: " + path.text);
    };
}

std::vector<std::string> texts_of(const std::vector<server_path>& paths) {
    std::vector<std::string> texts;
    for (const server_path& path : paths) texts.push_back(path.text);
    return texts;
}

// Index of the first settings_map row with this source. The shown and texts vectors in the deploy
// tests run parallel to settings_map, so this index addresses a row's text there.
std::size_t row_index(control source) {
    for (std::size_t row = 0; row < settings_map.size(); ++row)
        if (settings_map[row].source == source) return row;
    throw std::logic_error("no such row");
}

struct saved_folder_case {
    const char* what;
    std::string_view user_dir;
    std::optional<server_path> saved_folder;
};

// A plain name goes under /ConanSandbox, while a drive, a share or a rooted folder is kept whole
// and its path gets the second field set to true. The user dir text stays as typed and
// /Saved/Config/WindowsServer/ is appended to it. Both texts with a percent sign yield nullopt.
const saved_folder_case saved_folder_cases[] = {
    {"no -userdir", "", server_path{"/ConanSandbox/Saved/Config/WindowsServer/"}},
    {"a name, under ConanSandbox", "Alt", server_path{"/ConanSandbox/Alt/Saved/Config/WindowsServer/"}},
    {"a folder with a drive stands as it is", "D:\\Data", server_path{"D:\\Data/Saved/Config/WindowsServer/", true}},
    {"a share stands as it is", "\\\\host\\share", server_path{"\\\\host\\share/Saved/Config/WindowsServer/", true}},
    {"a rooted folder, whole, also with a slash", "/Data", server_path{"/Data/Saved/Config/WindowsServer/", true}},
    {"a variable the batch file sets cannot be known", "%INST%", std::nullopt},
    {"nor a part of a name", "Srv%N%", std::nullopt},
};

// The expected order puts each Saved file right after its Default file and BaseEngine last. With
// no known folder the three Saved entries drop out and the other four keep their order.
TEST(SettingsLayers, TheSavedFolderAndTheFilesInTheDeploysOrder) {
    for (const saved_folder_case& c : saved_folder_cases) EXPECT_EQ(saved_folder_path(c.user_dir), c.saved_folder) << c.what;
    EXPECT_EQ(texts_of(layer_file_paths(saved)), (std::vector<std::string>{default_engine, saved_engine, default_game,
                                                                            saved_game, default_settings, saved_settings,
                                                                            base_engine}));
    EXPECT_EQ(texts_of(layer_file_paths(std::nullopt)),
              (std::vector<std::string>{default_engine, default_game, default_settings, base_engine}))
        << "no Saved file when the folder cannot be known";
    // A Saved path under a rooted user dir comes back whole with the flag set, while a Default
    // path ignores the folder and stays relative with the flag clear.
    const server_path whole = layer_file_path(config_files::saved_game, saved_folder_path("/Data"));
    EXPECT_EQ(whole, (server_path{"/Data/Saved/Config/WindowsServer/Game.ini", true}));
    EXPECT_EQ(layer_file_path(config_files::default_game, saved_folder_path("/Data")),
              server_path{"/conanSandbox/config/DefaultGame.ini"})
        << "the server's own files stay below its folder";
}

struct load_case {
    const char* what;
    given_files files;
    control shown_in;
    std::string shown;
};

// 服务器 in UTF-16 and in code page 936.
const std::u16string chinese_name = u"\u670D\u52A1\u5668";
const std::string chinese_name_936 = "\xB7\xFE\xCE\xF1\xC6\xF7";

// An empty value in a higher file still wins, and a file without the key or an unreadable one
// (nullopt) is skipped. Sections and keys match in any letter case, and a key held nowhere loads
// as empty. The mode row shows PVP for True. In the UTF-16 Saved Engine.ini the name row takes the
// [OnlineSubsystem] value, not either [OnlineSubsystemSteam] one, and delivers it as code page 936
// bytes.
const load_case load_cases[] = {
    {"the home alone", {{default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\n"}},
     control::人数上限下拉框, "40"},
    {"the Saved file over the home",
     {{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\n"},
      {saved_settings, "[ServerSettings]\r\nAdminPassword=new\r\n"}},
     control::管理员密码输入框, "new"},
    {"an empty value counts as held",
     {{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\n"},
      {saved_settings, "[ServerSettings]\r\nAdminPassword=\r\n"}},
     control::管理员密码输入框, ""},
    {"a Saved file without the key leaves the home's",
     {{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\n"},
      {saved_settings, "[ServerSettings]\r\nMaxNudity=2\r\n"}},
     control::管理员密码输入框, "old"},
    {"names in any letter case",
     {{default_settings, "[ServerSettings]\r\nPVPEnabled=False\r\n"},
      {saved_settings, "[serversettings]\r\npvpenabled=True\r\n"}},
     control::服务器模式下拉框, "PVP"},
    {"DefaultEngine over BaseEngine for a port",
     {{base_engine, "[URL]\r\nPort=7777\r\n"}, {default_engine, "[URL]\r\nPort=7778\r\n"}},
     control::服务器端口, "7778"},
    {"Saved Engine over both",
     {{base_engine, "[URL]\r\nPort=7777\r\n"}, {default_engine, "[URL]\r\nPort=7778\r\n"},
      {saved_engine, "[URL]\r\nPort=7779\r\n"}},
     control::服务器端口, "7779"},
    {"the name where the game saves it, in UTF-16",
     {{default_engine, "[OnlineSubsystemSteam]\r\nServerName=home\r\n"},
      {saved_engine, utf16_file(u"[OnlineSubsystemSteam]\r\nServerName=steam\r\n[OnlineSubsystem]\r\nServerName=" +
                                chinese_name + u"\r\n")}},
     control::服务器名称输入框, chinese_name_936},
    {"a Saved file that cannot be read is passed over",
     {{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\n"}, {saved_settings, std::nullopt}},
     control::管理员密码输入框, "old"},
    {"held nowhere", {{saved_settings, "[ServerSettings]\r\n"}}, control::管理员密码输入框, ""},
};

TEST(SettingsLayers, TheHighestPlaceThatHoldsTheKeyIsShown) {
    for (const load_case& c : load_cases) {
        EXPECT_EQ(loaded_text(settings_map[row_index(c.shown_in)], lookup(layer_files(c.files)), saved), c.shown)
            << c.what;
    }
}

// Each call builds the layer set for one folder. With Alt the default Saved file is not even in
// the set, and with the default folder the Alt file is not. With no known folder only the home
// counts.
TEST(SettingsLayers, UserDirMovesTheSavedFolder) {
    const std::optional<server_path> alt = saved_folder_path("Alt");
    const given_files given{{default_settings, "[ServerSettings]\r\nAdminPassword=home\r\n"},
                            {saved_settings, "[ServerSettings]\r\nAdminPassword=default saved\r\n"},
                            {alt->text + "ServerSettings.ini", "[ServerSettings]\r\nAdminPassword=alt\r\n"}};
    const setting& row = settings_map[row_index(control::管理员密码输入框)];
    EXPECT_EQ(loaded_text(row, lookup(layer_files(given, alt)), alt), "alt");
    EXPECT_EQ(loaded_text(row, lookup(layer_files(given)), saved), "default saved");
    EXPECT_EQ(loaded_text(row, lookup(layer_files(given, std::nullopt)), std::nullopt), "home")
        << "a Saved folder that cannot be known";
}

// files are laid over the homes and edits over the loaded texts. written maps only the files
// expected to change, and cannot lists the unwritable path texts in layer order. in_game replaces
// files after the texts were loaded, so the deploy meets files newer than the window.
struct deploy_case {
    const char* what;
    given_files files;                                    // over the homes below
    std::vector<std::pair<control, std::string>> edits;  // over the texts the files load as
    given_files written;                                  // the files that change, with their new bytes
    std::vector<std::string> cannot;
    given_files in_game = {};  // what the server wrote after the window loaded
};

// Homes that hold every key: a deploy without edits leaves them as they are.
const std::string engine_home = "[OnlineSubsystemSteam]\r\nServerName=home\r\n";
const std::string game_home = "[/Script/Engine.GameSession]\r\nMaxPlayers=70\r\n";
const std::string settings_home = "[ServerSettings]\r\nAdminPassword=old\r\nPVPEnabled=True\r\n";
const std::string base_engine_home = "[OnlineSubsystemSteam]\r\nGameServerQueryPort=27015\r\n[URL]\r\nPort=7777\r\n";
const given_files homes{{default_engine, engine_home}, {default_game, game_home}, {default_settings, settings_home},
                        {base_engine, base_engine_home}};

const std::string settings_saved = "[ServerSettings]\r\nAdminPassword=saved\r\nPVPEnabled=True\r\n";
// settings_saved with only the password changed to new. settings_home differs from settings_saved
// in that value alone, so both files are expected to end up with these bytes.
const std::string password_new = "[ServerSettings]\r\nAdminPassword=new\r\nPVPEnabled=True\r\n";

// A key is appended at its section's end in the home when it is typed into an empty row, or when
// an in-game change removed it after the load. A section's other keys are kept, including ones the
// server changed after the load. A mode that is neither word is not written, and neither is a
// value with a line break; the line break also puts both settings files in cannot while other
// edits go through. An unreadable Saved file is reported only under an edit, an unreadable home
// even without one.
const deploy_case deploy_cases[] = {
    {"nothing edited: no byte written",
     {{saved_settings, settings_saved}, {default_engine, engine_home + "[URL]\r\nPort=7778\r\n"},
      {saved_engine, utf16_file(u"[OnlineSubsystem]\r\nServerName=" + chinese_name + u"\r\n")}},
     {}, {}, {}},
    {"the home and the Saved file that holds the key",
     {{saved_settings, settings_saved}},
     {{control::管理员密码输入框, "new"}},
     {{default_settings, password_new}, {saved_settings, password_new}},
     {}},
    {"a Saved file without the key gets none",
     {{saved_settings, "[ServerSettings]\r\nMaxNudity=2\r\n"}},
     {{control::管理员密码输入框, "new"}},
     {{default_settings, password_new}},
     {}},
    {"no Saved folder: none is created",
     {},
     {{control::人数上限下拉框, "40"}},
     {{default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\n"}},
     {}},
    {"a key no place holds, left empty, is written nowhere",
     {{default_settings, "[ServerSettings]\r\nPVPEnabled=True\r\n"}},
     {},
     {},
     {}},
    {"a key no place holds, typed in, is written to its home",
     {{default_settings, "[ServerSettings]\r\nPVPEnabled=True\r\n"}},
     {{control::管理员密码输入框, "typed"}},
     {{default_settings, "[ServerSettings]\r\nPVPEnabled=True\r\nAdminPassword=typed\r\n"}},
     {}},
    {"the name into the UTF-16 Saved Engine.ini, under the section that holds it",
     {{saved_engine, utf16_file(u"[OnlineSubsystem]\r\nServerName=" + chinese_name + u"\r\n")}},
     {{control::服务器名称输入框, "\xB7\xFE 2"}},
     {{default_engine, "[OnlineSubsystemSteam]\r\nServerName=\xE6\x9C\x8D 2\r\n"},
      {saved_engine, utf16_file(u"[OnlineSubsystem]\r\nServerName=\u670D 2\r\n")}},
     {}},
    {"a port into all three engine layers that hold it",
     {{default_engine, engine_home + "[URL]\r\nPort=7777\r\n"}, {saved_engine, "[URL]\r\nPort=7777\r\n"}},
     {{control::服务器端口, "7779"}},
     {{base_engine, "[OnlineSubsystemSteam]\r\nGameServerQueryPort=27015\r\n[URL]\r\nPort=7779\r\n"},
      {default_engine, engine_home + "[URL]\r\nPort=7779\r\n"}, {saved_engine, "[URL]\r\nPort=7779\r\n"}},
     {}},
    {"the text the home holds but the server does not use is a change",
     {{saved_settings, settings_saved}},
     {{control::管理员密码输入框, "old"}},
     {{saved_settings, "[ServerSettings]\r\nAdminPassword=old\r\nPVPEnabled=True\r\n"}},
     {}},
    {"a mode that is neither word writes nothing",
     {{saved_settings, settings_saved}},
     {{control::服务器模式下拉框, "PvX"}},
     {}, {}},
    {"a mode in any letter case, blanks around it",
     {{saved_settings, settings_saved}},
     {{control::服务器模式下拉框, " pve "}},
     {{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\nPVPEnabled=False\r\n"},
      {saved_settings, "[ServerSettings]\r\nAdminPassword=saved\r\nPVPEnabled=False\r\n"}},
     {}},
    {"a line break: neither the home nor the Saved file is written, the others are",
     {{saved_settings, settings_saved}},
     {{control::管理员密码输入框, "a\r\nPVPEnabled=False"}, {control::人数上限下拉框, "40"}},
     {{default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\n"}},
     {default_settings, saved_settings}},
    {"a Saved file that cannot be read, under a changed setting",
     {{saved_settings, std::nullopt}},
     {{control::管理员密码输入框, "new"}},
     {{default_settings, password_new}},
     {saved_settings}},
    {"a Saved file that cannot be read, under no change", {{saved_settings, std::nullopt}}, {}, {}, {}},
    {"a home that cannot be read, also without a change", {{default_settings, std::nullopt}}, {}, {}, {default_settings}},
    {"an admin's change made in game after the load stands; the edited setting is written",
     {{saved_settings, settings_saved}},
     {{control::人数上限下拉框, "40"}},
     {{default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\n"}},
     {},
     {{saved_settings, "[ServerSettings]\r\nAdminPassword=ingame\r\nPVPEnabled=False\r\n"}}},
    {"a setting edited after a change in game overwrites it",
     {{saved_settings, settings_saved}},
     {{control::管理员密码输入框, "new"}},
     {{default_settings, password_new}, {saved_settings, "[ServerSettings]\r\nAdminPassword=new\r\nPVPEnabled=False\r\n"}},
     {},
     {{saved_settings, "[ServerSettings]\r\nAdminPassword=ingame\r\nPVPEnabled=False\r\n"}}},
    {"a key that no place holds any more is written to its home",
     {{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\nPVPEnabled=True\r\n"}},
     {},
     {{default_settings, "[ServerSettings]\r\nPVPEnabled=True\r\nAdminPassword=old\r\n"}},
     {},
     {{default_settings, "[ServerSettings]\r\nPVPEnabled=True\r\n"}}},
};

// For each case: merge the homes, load every row's text, apply the in-game files and snapshot them
// as before, overlay the edits on the loaded texts, then deploy into a copy. A file that is not
// reported must hold the case's written bytes or, if the case names none, the bytes from before;
// reported files are not compared.
TEST(SettingsLayers, ADeployWritesTheHomeAndTheHigherPlacesThatHoldTheKey) {
    for (const deploy_case& c : deploy_cases) {
        SCOPED_TRACE(c.what);
        given_files given = c.files;
        given.insert(homes.begin(), homes.end());  // a file the case gives stays the case's
        std::vector<std::string> shown;
        // Loaded before the in-game files are applied, so shown is what the window held and can
        // differ from the files the deploy sees.
        for (const setting& row : settings_map) shown.push_back(loaded_text(row, lookup(layer_files(given)), saved));
        for (const auto& [path, bytes] : c.in_game) given[path] = bytes;
        const std::vector<layer_file> before = layer_files(given);
        std::vector<std::string> texts = shown;
        for (const auto& [source, text] : c.edits) texts[row_index(source)] = text;

        std::vector<layer_file> after = before;
        // deploy_to_files rewrites after in place and returns one flag per file, indexed like
        // after, set where it could not write.
        const std::vector<bool> cannot = deploy_to_files(after, texts, shown, saved);
        std::vector<std::string> cannot_paths;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (cannot[i]) cannot_paths.push_back(after[i].path.text);
            const auto written = c.written.find(after[i].path.text);
            const auto& expected = written == c.written.end() ? before[i].bytes : written->second;
            if (!cannot[i]) {
                EXPECT_EQ(after[i].bytes, expected) << after[i].path.text;
            }
        }
        EXPECT_EQ(cannot_paths, c.cannot);
    }
}

// Without a folder the set has four files, and index 2 is DefaultServerSettings per the order
// test. No file is reported, and the home takes the new password in place.
TEST(SettingsLayers, ASavedFolderThatCannotBeKnownIsNeitherReadNorWritten) {
    const given_files given{{default_settings, "[ServerSettings]\r\nAdminPassword=old\r\n"}};
    std::vector<layer_file> files = layer_files(given, std::nullopt);
    std::vector<std::string> shown;
    for (const setting& row : settings_map) shown.push_back(loaded_text(row, lookup(files), std::nullopt));
    std::vector<std::string> texts = shown;
    texts[row_index(control::管理员密码输入框)] = "new";
    EXPECT_EQ(deploy_to_files(files, texts, shown, std::nullopt), std::vector<bool>(files.size(), false));
    EXPECT_EQ(files[2].path.text, default_settings);
    EXPECT_EQ(files[2].bytes, "[ServerSettings]\r\nAdminPassword=new\r\n");
}

}  // namespace
