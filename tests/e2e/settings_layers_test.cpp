// The settings across the server's layers: its Saved files, which the game writes
// itself, and the switches in StartServer.bat, which override every file.
#include <gtest/gtest.h>

#include "../unit/utf16_file.h"
#include "driver.h"
#include "replaced.h"

namespace e2e {
namespace {

// Paths relative to the server folder; s / name joins one to the folder's root, which gives the
// keys that files() returns, so before.at(s / default_settings) finds the home's contents.
const path default_engine = L"conanSandbox/config/DefaultEngine.ini";
const path default_settings = L"conanSandbox/config/DefaultServerSettings.ini";
const path default_game = L"conanSandbox/config/DefaultGame.ini";
const path base_engine = L"Engine/Config/BaseEngine.ini";
// The tool names the folder ConanSandbox, as the server does; Windows finds it
// whatever its letter case, and here it is the homes' conanSandbox.
const path saved = L"conanSandbox/Saved/Config/WindowsServer";

// The homes, and Saved files as a server that has run keeps them: Engine.ini in
// UTF-16 with the name where the game saves it, Game.ini without MaxPlayers.
std::map<path, std::string> homes() {
    // Each home holds what the window shows when no Saved file has the key: Port=7777 from
    // DefaultEngine.ini, the Steam port 27015 from BaseEngine.ini, MaxPlayers=70 from
    // DefaultGame.ini.
    return {
        {default_engine, "[URL]\r\nPort=7777\r\n\r\n[OnlineSubsystemSteam]\r\nServerName=Home Name\r\n"},
        {base_engine, "[URL]\r\nPort=7777\r\n\r\n[OnlineSubsystemSteam]\r\nGameServerQueryPort=27015\r\n"},
        {default_game, "[/Script/Engine.GameSession]\r\nMaxPlayers=70\r\n"},
        {default_settings, "[ServerSettings]\r\nAdminPassword=home pass\r\nPVPEnabled=False\r\n"},
    };
}

// Every key here differs from the homes' (Port 7778 against 7777, saved pass against home pass,
// PVP on against off), so a shown value tells which layer it came from.
std::map<path, std::string> saved_files(const path& folder) {
    return {
        {folder / L"Engine.ini", utf16_file(u"[OnlineSubsystem]\r\nServerName=服务器 Saved\r\n\r\n[URL]\r\nPort=7778\r\n")},
        {folder / L"Game.ini", "[/Script/ConanSandbox.ConanGameMode]\r\nCombatModeModifier=1\r\n"},
        {folder / L"ServerSettings.ini", "[ServerSettings]\r\nAdminPassword=saved pass\r\nPVPEnabled=True\r\nMaxNudity=2\r\n"},
    };
}

// The tool in a server folder that holds the files.
struct server_folder : running_tool {
    // The files are written before the tool starts; each test calls start() itself, after any
    // other change, such as making a file read-only.
    explicit server_folder(const std::map<path, std::string>& files) {
        for (const auto& [name, contents] : files) write_file(folder.root() / name, contents);
    }
    // Every file below the root with its contents, so comparing two of these maps catches a byte
    // changed, or a file added or removed, anywhere in the folder.
    std::map<path, std::string> files() const { return files_below(folder.root()); }
    path operator/(const path& name) const { return folder.root() / name; }
    // Presses 部署; the box it shows, if any, is answered and its text returned.
    std::optional<std::wstring> deploy() {
        // The count taken before the click: the wait ends once the deploy adds a log line or opens
        // a box, whichever comes first.
        const size_t lines = list_lines(log).size();
        click((*this)[control::按钮1]);
        std::optional<std::wstring> text;
        wait_until([&] {
            // The box is answered inside the wait so the tool is not left blocked for the next
            // step; its text is the result, and nullopt means no box was shown.
            if (const auto box = tool->open_message_box()) {
                text = box->text;
                press_ok(*box);
                return true;
            }
            return list_lines(log).size() > lines;
        });
        return text;
    }
};

// insert keeps an existing key, so on a duplicate path the first map's contents win; tests that
// must replace a file assign to it after merging.
std::map<path, std::string> merged(std::map<path, std::string> files, const std::map<path, std::string>& more) {
    files.insert(more.begin(), more.end());
    return files;
}

// Matched as a prefix with starts_with, since the log line has more after this text.
const std::wstring deployed_line = L"服务器部署完毕! ";

TEST(SettingsLayers, SavedFilesAreShownAndWrittenWhereTheyHoldTheKey) {
    server_folder s(merged(homes(), saved_files(saved)));
    ASSERT_TRUE(s.start());
    // Name, password and port 7778 from the Saved files over the homes; PVP from PVPEnabled=True;
    // 70 from DefaultGame.ini, since the Saved Game.ini holds no MaxPlayers.
    for (const auto& [name, shown] : std::initializer_list<std::pair<control, std::wstring>>{
             {control::服务器名称输入框, L"服务器 Saved"}, {control::管理员密码输入框, L"saved pass"},
             {control::服务器模式下拉框, L"PVP"}, {control::人数上限下拉框, L"70"}, {control::Steam端口, L"27015"},
             {control::服务器端口, L"7778"}})
        EXPECT_EQ(window_text(s[name]), shown);

    const auto before = s.files();
    // No box and no change at all: the values read back equal the files, so nothing is rewritten,
    // not even Engine.ini's UTF-16.
    EXPECT_EQ(s.deploy(), std::nullopt);
    EXPECT_TRUE(last_line(s.log).starts_with(deployed_line));
    EXPECT_EQ(s.files(), before) << "a deploy without edits changed a byte";

    set_text(s[control::管理员密码输入框], L"new pass");
    set_text(s[control::人数上限下拉框], L"40");
    EXPECT_EQ(s.deploy(), std::nullopt);
    EXPECT_TRUE(last_line(s.log).starts_with(deployed_line));
    auto after = before;
    // Both layers that hold the password get the new one; the limit goes to DefaultGame.ini alone,
    // and the Engine files stay as they were.
    after[s / default_settings] = replaced(before.at(s / default_settings), "home pass", "new pass");
    after[s / (saved / L"ServerSettings.ini")] = replaced(before.at(s / (saved / L"ServerSettings.ini")), "saved pass", "new pass");
    after[s / default_game] = replaced(before.at(s / default_game), "MaxPlayers=70", "MaxPlayers=40");
    EXPECT_EQ(s.files(), after) << "the homes and the Saved file that held the key; Game.ini held none";
}

TEST(SettingsLayers, WithoutASavedFolderNoneIsMade) {
    server_folder s(homes());
    ASSERT_TRUE(s.start());
    // No Saved Engine.ini, so the port falls back to the home's 7777.
    EXPECT_EQ(window_text(s[control::服务器端口]), L"7777");
    const auto before = s.files();
    set_text(s[control::管理员密码输入框], L"new pass");
    EXPECT_EQ(s.deploy(), std::nullopt);
    auto after = before;
    after[s / default_settings] = replaced(before.at(s / default_settings), "home pass", "new pass");
    // Only the home changes: no Saved folder or file appears among the files.
    EXPECT_EQ(s.files(), after);
}

TEST(SettingsLayers, AReadOnlySavedFileIsNamedWhileTheHomeIsWritten) {
    server_folder s(merged(homes(), saved_files(saved)));
    const path blocked = s / (saved / L"ServerSettings.ini");
    // Set before start, so the load reads the file but the deploy cannot write it.
    SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(s.start());
    const auto before = s.files();
    set_text(s[control::管理员密码输入框], L"new pass");
    // The box names the path with ConanSandbox, the tool's spelling, though on disk the folder is
    // conanSandbox.
    EXPECT_EQ(s.deploy(), L"部署失败,以下配置文件无法写入,请检查:\n/ConanSandbox/Saved/Config/WindowsServer/ServerSettings.ini");
    auto after = before;
    after[s / default_settings] = replaced(before.at(s / default_settings), "home pass", "new pass");
    EXPECT_EQ(s.files(), after);
    EXPECT_EQ(window_text(s[control::管理员密码输入框]), L"new pass") << "a change not written stays to be deployed";

    // The home already holds new pass from the first deploy; this deploy brings the Saved file
    // level with it.
    SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(s.deploy(), std::nullopt);
    after[blocked] = replaced(before.at(blocked), "saved pass", "new pass");
    EXPECT_EQ(s.files(), after) << "deployed again, it reaches the file that refused it";
}

// The window was loaded days ago; an admin has since changed the password and the
// mode in game. Deploying a new player limit must not bring the old ones back.
TEST(SettingsLayers, AChangeMadeInGameAfterTheLoadStands) {
    server_folder s(merged(homes(), saved_files(saved)));
    ASSERT_TRUE(s.start());
    const path in_game = s / (saved / L"ServerSettings.ini");
    // Written after the load, as the game would: the window still holds saved pass and PVP.
    write_file(in_game, "[ServerSettings]\r\nAdminPassword=game pass\r\nPVPEnabled=False\r\nMaxNudity=2\r\n");
    const auto before = s.files();
    set_text(s[control::人数上限下拉框], L"40");
    EXPECT_EQ(s.deploy(), std::nullopt);
    EXPECT_TRUE(last_line(s.log).starts_with(deployed_line));
    auto after = before;
    after[s / default_game] = replaced(before.at(s / default_game), "MaxPlayers=70", "MaxPlayers=40");
    EXPECT_EQ(s.files(), after) << "only the player limit was written";
    // After the deploy the window shows the Saved file's values again: game pass, and PVE from
    // PVPEnabled=False.
    EXPECT_EQ(window_text(s[control::管理员密码输入框]), L"game pass") << "the window shows what the server will use";
    EXPECT_EQ(window_text(s[control::服务器模式下拉框]), L"PVE");
    EXPECT_EQ(window_text(s[control::人数上限下拉框]), L"40");
}

TEST(SettingsLayers, ASwitchInStartServerBatThatOverridesASettingIsShownInsteadOfTheSuccessLine) {
    // The rem line's -Port=1 is not named in the expected box; only the start line's -Port=7779
    // is.
    server_folder s(merged(homes(), {{L"StartServer.bat", "@echo off\r\nrem -Port=1\r\n"
                                                         "start \"\" \"ConanSandboxServer.exe\" -Port=7779 -log\r\n"}}));
    ASSERT_TRUE(s.start());
    const auto before = s.files();
    EXPECT_EQ(s.deploy(), L"配置文件已写入,但StartServer.bat中的启动参数会覆盖以下设置,请修改StartServer.bat:\n-Port=7779");
    EXPECT_EQ(list_lines(s[control::日志框]).size(), 2u) << "no success line";
    // Nothing was edited, so no file is written.
    EXPECT_EQ(s.files(), before);

    // The window's port now equals the switch's value, so the deploy reports no override and logs
    // its success line.
    set_text(s[control::服务器端口], L"7779");  // the window now says what the server uses
    EXPECT_EQ(s.deploy(), std::nullopt);
    EXPECT_TRUE(last_line(s.log).starts_with(deployed_line));
}

TEST(SettingsLayers, UserDirInStartServerBatMovesTheSavedFolder) {
    // -userdir=Alt moves the Saved folder below conanSandbox/Alt; the default Saved file's "not
    // used" must be neither shown nor written.
    const path moved = L"conanSandbox/Alt/Saved/Config/WindowsServer";
    auto files = merged(homes(), saved_files(moved));
    files[saved / L"ServerSettings.ini"] = "[ServerSettings]\r\nAdminPassword=not used\r\n";
    files[moved / L"ServerSettings.ini"] = "[ServerSettings]\r\nAdminPassword=alt pass\r\n";
    files[L"StartServer.bat"] = "start \"\" ConanSandboxServer.exe -userdir=Alt\r\n";
    server_folder s(files);
    ASSERT_TRUE(s.start());
    EXPECT_EQ(window_text(s[control::管理员密码输入框]), L"alt pass");
    const auto before = s.files();
    set_text(s[control::管理员密码输入框], L"new pass");
    EXPECT_EQ(s.deploy(), std::nullopt);
    auto after = before;
    after[s / default_settings] = replaced(before.at(s / default_settings), "home pass", "new pass");
    // That whole file, since it holds the one key only.
    after[s / (moved / L"ServerSettings.ini")] = "[ServerSettings]\r\nAdminPassword=new pass\r\n";
    EXPECT_EQ(s.files(), after) << "the default Saved folder is not used";
}

TEST(SettingsLayers, AnAbsoluteUserDirStandsAsItIs) {
    temp_folder data(L"data");
    // An absolute -userdir= puts Saved right under it, with no conanSandbox folder between.
    const path moved = data.root() / L"Saved/Config/WindowsServer";
    write_file(moved / L"ServerSettings.ini", "[ServerSettings]\r\nAdminPassword=data pass\r\n");
    server_folder s(merged(homes(), {{L"StartServer.bat", "start \"\" ConanSandboxServer.exe -userdir=\"" +
                                                              data.root().string() + "\" -log\r\n"}}));
    ASSERT_TRUE(s.start());
    EXPECT_EQ(window_text(s[control::管理员密码输入框]), L"data pass");
    set_text(s[control::管理员密码输入框], L"new pass");
    EXPECT_EQ(s.deploy(), std::nullopt);
    EXPECT_EQ(read_file(moved / L"ServerSettings.ini"), "[ServerSettings]\r\nAdminPassword=new pass\r\n");
}

// A -userdir= that a variable of the batch file sets: the tool cannot tell which
// Saved folder the server reads, so it writes none and says so instead of success.
TEST(SettingsLayers, AUserDirTheToolCannotResolveIsNamedInsteadOfTheSuccessLine) {
    // The batch file sets INST itself; -userdir=%INST% is left as written, and no Saved file is
    // read.
    server_folder s(merged(merged(homes(), saved_files(saved)),
                           {{L"StartServer.bat", "set INST=Srv2\r\nstart \"\" ConanSandboxServer.exe -userdir=%INST%\r\n"}}));
    ASSERT_TRUE(s.start());
    EXPECT_EQ(window_text(s[control::管理员密码输入框]), L"home pass") << "no Saved file is read";
    const auto before = s.files();
    set_text(s[control::管理员密码输入框], L"new pass");
    EXPECT_EQ(s.deploy(), L"配置文件已写入,但StartServer.bat中的启动参数会覆盖以下设置,请修改StartServer.bat:\n-userdir=%INST%");
    auto after = before;
    after[s / default_settings] = replaced(before.at(s / default_settings), "home pass", "new pass");
    // The Saved files in the default folder exist yet stay unchanged.
    EXPECT_EQ(s.files(), after) << "the home alone";
}

}  // namespace
}  // namespace e2e
