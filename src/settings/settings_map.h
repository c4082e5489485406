// Where each of the six settings lives, and how its value is carried between its
// files and its control. load_settings and deploy_settings each walk this table.
//
// The server reads each family of configuration files as layers, lowest first,
// and for the same section and key the highest layer that holds it wins: Base →
// Default → Saved for the engine, Default → Saved for the game and the server
// settings. The server writes its Saved files itself (a server that has run once
// keeps its admin password and its name there), and the switches on its command
// line override every file. So a setting is a list of places, lowest first: the
// first is its home, where the deploy creates the key when no place holds it;
// the others are the layers above, written only where they already hold the key.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/layout.h"

enum class carried_as {
    utf8,  // UTF-8 in its files, code page 936 in the window: the server name
    text,  // byte for byte, in a file without a byte-order mark; else as utf8
    mode,  // "True"/"False" in the files, "PVP"/"PVE" in the window
};

// A configuration file: beneath the tool's folder as its path stands, forward
// slashes and all, or by its name in the Saved folder, which the server's
// -userdir= switch moves.
struct config_file {
    bool in_saved_folder;
    std::string_view path;
};

namespace config_files {
inline constexpr config_file base_engine{false, "/Engine/Config/BaseEngine.ini"};
inline constexpr config_file default_engine{false, "/conanSandbox/config/DefaultEngine.ini"};
inline constexpr config_file default_game{false, "/conanSandbox/config/DefaultGame.ini"};
inline constexpr config_file default_server_settings{false, "/conanSandbox/config/DefaultServerSettings.ini"};
inline constexpr config_file saved_engine{true, "Engine.ini"};
inline constexpr config_file saved_game{true, "Game.ini"};
inline constexpr config_file saved_server_settings{true, "ServerSettings.ini"};
}  // namespace config_files

struct place {
    config_file file;
    std::string_view section;
    std::string_view key;
};

namespace places {
using namespace config_files;
inline constexpr place server_name[] = {
    {default_engine, "OnlineSubsystemSteam", "ServerName"},
    {saved_engine, "OnlineSubsystemSteam", "ServerName"},
    {saved_engine, "OnlineSubsystem", "ServerName"},  // where the game saves it
};
inline constexpr place player_limit[] = {
    {default_game, "/Script/Engine.GameSession", "MaxPlayers"},
    {saved_game, "/Script/Engine.GameSession", "MaxPlayers"},
};
inline constexpr place admin_password[] = {
    {default_server_settings, "ServerSettings", "AdminPassword"},
    {saved_server_settings, "ServerSettings", "AdminPassword"},
};
inline constexpr place mode[] = {
    {default_server_settings, "ServerSettings", "PVPEnabled"},
    {saved_server_settings, "ServerSettings", "PVPEnabled"},
};
inline constexpr place query_port[] = {
    {base_engine, "OnlineSubsystemSteam", "GameServerQueryPort"},
    {default_engine, "OnlineSubsystemSteam", "GameServerQueryPort"},
    {saved_engine, "OnlineSubsystemSteam", "GameServerQueryPort"},
};
inline constexpr place server_port[] = {
    {base_engine, "URL", "Port"},
    {default_engine, "URL", "Port"},
    {saved_engine, "URL", "Port"},
};
}  // namespace places

struct setting {
    control source;
    control label;  // the label beside it, whose text names the setting
    carried_as carried;
    std::span<const place> places;   // lowest first; the first is the setting's home
    std::string_view launch_switch;  // the server's switch that overrides the files, if any
};

// The deploy writes the files in the order this map first names them, which is
// the order in which its failure box names them: the server name's files first,
// then the player limit's, the admin password's and mode's, and the ports'. The
// load walks the same order; it shows every value, so its order changes nothing.
inline constexpr std::array settings_map{
    setting{control::服务器名称输入框, control::标签1, carried_as::utf8, places::server_name, "-ServerName="},
    setting{control::人数上限下拉框, control::标签2, carried_as::text, places::player_limit, "-MaxPlayers="},
    setting{control::管理员密码输入框, control::标签3, carried_as::text, places::admin_password, ""},
    setting{control::服务器模式下拉框, control::标签4, carried_as::mode, places::mode, ""},
    setting{control::Steam端口, control::标签5, carried_as::text, places::query_port, "-QueryPort="},
    setting{control::服务器端口, control::标签6, carried_as::text, places::server_port, "-Port="},
};

// The text a control shows for a file value (the empty text for a missing one).
std::string window_form(const setting& row, std::string_view file_value, bool utf8_file);

// What the deploy writes into a file for a control's text, or nothing when it
// writes no value: the mode box holds neither "PVP" nor "PVE" (in any letter case,
// blanks around it).
std::optional<std::string> file_form(const setting& row, std::string_view window_text, bool utf8_file);
