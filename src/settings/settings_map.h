// Where each of the six settings lives, and how its value is carried between its
// file and its control. load_settings and deploy_settings each walk this table.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/layout.h"

enum class carried_as {
    utf8,  // UTF-8 in its file, code page 936 in the window: the server name
    text,  // byte for byte, in a file without a byte-order mark; else as utf8
    mode,  // "True"/"False" in the file, "PVP"/"PVE" in the window
};

struct setting {
    control source;
    std::string_view file;  // relative to the tool's folder, forward slashes as they stand
    std::string_view section;
    std::string_view key;
    carried_as carried;
};

// In the order the deploy writes the files, which is the order in which its
// failure box names them: the server name's file first, then the player limit's,
// the admin password's and mode's, and the ports'. The load walks the same order;
// it shows every value, so its order changes nothing. Rows of one file stand
// together, so that each file is read once and replaced at most once.
inline constexpr std::array settings_map{
    setting{control::服务器名称输入框, "/conanSandbox/config/DefaultEngine.ini", "OnlineSubsystemSteam", "ServerName", carried_as::utf8},
    setting{control::人数上限下拉框, "/conanSandbox/config/DefaultGame.ini", "/Script/Engine.GameSession", "MaxPlayers", carried_as::text},
    setting{control::管理员密码输入框, "/conanSandbox/config/DefaultServerSettings.ini", "ServerSettings", "AdminPassword", carried_as::text},
    setting{control::服务器模式下拉框, "/conanSandbox/config/DefaultServerSettings.ini", "ServerSettings", "PVPEnabled", carried_as::mode},
    setting{control::Steam端口, "/Engine/Config/BaseEngine.ini", "OnlineSubsystemSteam", "GameServerQueryPort", carried_as::text},
    setting{control::服务器端口, "/Engine/Config/BaseEngine.ini", "URL", "Port", carried_as::text},
};

static_assert([] {
    for (std::size_t row = 1; row < settings_map.size(); ++row)
        for (std::size_t earlier = 0; earlier + 1 < row; ++earlier)
            if (settings_map[earlier].file == settings_map[row].file &&
                settings_map[row - 1].file != settings_map[row].file)
                return false;
    return true;
}(), "the rows of one file stand together in the settings map");

// Calls visit(file, rows) for each run of rows of one file, in the map's order.
template <class Visit>
void for_each_file(Visit visit) {
    std::vector<const setting*> rows;
    for (std::size_t row = 0; row < settings_map.size(); ++row) {
        rows.push_back(&settings_map[row]);
        if (row + 1 < settings_map.size() && settings_map[row + 1].file == rows.back()->file) continue;
        visit(rows.back()->file, rows);
        rows.clear();
    }
}

// The text a control shows for a file value (the empty text for a missing one).
std::string window_form(const setting& row, std::string_view file_value, bool utf8_file);

// What the deploy writes for a control's text, or nothing when the key keeps its
// bytes: the text is what the current value already loads as, or the mode box
// holds neither "PVP" nor "PVE". A missing key is always written.
std::optional<std::string> value_to_deploy(const setting& row, std::string_view window_text,
                                           const std::optional<std::string>& file_value,
                                           bool utf8_file);
