// A full load and a full deploy of the six settings against realistic files (a
// BaseEngine.ini of about 3,000 lines and 120 KB, and the three Saved files as a
// server that has run writes them, Engine.ini in UTF-16), by the tool's own
// load_settings and deploy_settings, and by the platform's profile calls doing
// the same reads and writes: each setting read from its highest place that holds
// it, a changed one written to its home and to each higher place holding it. The
// window's controls are stood in for by a table, so the figures are the file work
// alone. Run under Wine or on Windows.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../tests/unit/utf16_file.h"
#include "bench_report.h"

#include "base/controls.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "settings/server_name.h"
#include "settings/deploy_settings.h"
#include "settings/load_settings.h"
#include "settings/settings_layers.h"
#include "settings/settings_map.h"

namespace fs = std::filesystem;

// The controls and the shell, as the settings code sees them.
namespace {
std::map<control, std::string> control_texts;
std::wstring bench_run_directory;
int log_lines = 0, message_boxes = 0;
}  // namespace

std::string read_text(control name) { return control_texts[name]; }
void write_text(control name, std::string_view text) { control_texts[name] = std::string(text); }
void append_log_line(std::string_view) { ++log_lines; }
void show_message(std::string_view) { ++message_boxes; }
std::wstring path_beside_tool(std::string_view name) { return path_beside(bench_run_directory, widen(name)); }
const std::wstring& run_directory() { return bench_run_directory; }

namespace {

std::string base_engine_ini() {
    std::string file = "; Engine defaults\r\n\r\n";
    int lines = 2;
    for (int section = 0; lines < 3000; ++section) {
        if (section == 70) {
            file += "[URL]\r\nProtocol=unreal\r\nName=Player\r\nMap=/Game/Maps/ConanSandbox/ConanSandbox\r\nPort=7777\r\n\r\n";
            lines += 6;
        }
        if (section == 140) {
            file += "[OnlineSubsystemSteam]\r\nbEnabled=true\r\nSteamDevAppId=440900\r\nGameServerQueryPort=27015\r\n\r\n";
            lines += 5;
        }
        file += "[/Script/Engine.Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 18; ++key)
            file += "+Paths=../../Engine/Content/Dir" + std::to_string(section) + "/Item" + std::to_string(key) + "\r\n";
        file += "\r\n";
        lines += 20;
    }
    return file;
}

// Saved files of the sizes a server that has run for a while keeps: a few hundred
// lines of the game's own keys around the ones the tool reads.
std::string saved_server_settings_ini() {
    std::string file = "[ServerSettings]\r\n";
    for (int key = 0; key < 150; ++key) file += "ServerSetting" + std::to_string(key) + "=" + std::to_string(key * 7) + "\r\n";
    return file + "AdminPassword=saved secret\r\nPVPEnabled=False\r\n";
}

std::string saved_game_ini() {
    std::string file = "[/Script/ConanSandbox.ConanGameMode]\r\n";
    for (int key = 0; key < 60; ++key) file += "GameSetting" + std::to_string(key) + "=True\r\n";
    return file + "\r\n[/Script/Engine.GameSession]\r\nMaxPlayers=30\r\n";
}

std::string saved_engine_ini() {
    std::wstring file = L"[Core.System]\r\n";
    for (int key = 0; key < 120; ++key) file += L"Paths=../../../ConanSandbox/Content/Mods/Dir" + std::to_wstring(key) + L"\r\n";
    file += L"\r\n[URL]\r\nPort=7777\r\n\r\n[OnlineSubsystemSteam]\r\nGameServerQueryPort=27015\r\n\r\n"
            L"[OnlineSubsystem]\r\nServerName=\u670D\u52A1\u5668\r\n";
    return utf16_file(std::u16string(file.begin(), file.end()));  // as the game saves one that holds Chinese
}

const std::optional<server_path> saved_folder = saved_folder_path("");

const std::map<std::string, std::string> server_files = {
    {"/conanSandbox/config/DefaultEngine.ini",
     "[URL]\r\nPort=7777\r\n\r\n[OnlineSubsystem]\r\nDefaultPlatformService=Steam\r\n\r\n"
     "[OnlineSubsystemSteam]\r\nbEnabled=true\r\nServerName=\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\r\n"},
    {"/conanSandbox/config/DefaultServerSettings.ini",
     "[ServerSettings]\r\nAdminPassword=secret\r\nPVPEnabled=True\r\nMaxNudity=2\r\nServerRegion=1\r\n"},
    {"/conanSandbox/config/DefaultGame.ini", "[/Script/Engine.GameSession]\r\nMaxPlayers=40\r\n"},
    {"/Engine/Config/BaseEngine.ini", base_engine_ini()},
    {saved_folder->text + "Engine.ini", saved_engine_ini()},
    {saved_folder->text + "Game.ini", saved_game_ini()},
    {saved_folder->text + "ServerSettings.ini", saved_server_settings_ini()},
};

// Several copies of the server folder, visited in turn: the platform caches the
// last few files it parsed, and a real load comes once, cold, at start-up.
constexpr int folder_count = 8;

std::wstring folder_of(const fs::path& base, int i) { return (base / ("server" + std::to_string(i))).wstring(); }

void lay_out(const fs::path& base) {
    for (int i = 0; i < folder_count; ++i)
        for (const auto& [relative, contents] : server_files) {
            const fs::path file = folder_of(base, i) + widen(relative);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << contents;
        }
}

std::string place_file(const std::wstring& folder, const place& at) {
    return narrow(folder) + layer_file_path(at.file, saved_folder).text;
}

// Whether the platform finds the key at the place, and its value: a default that
// no value has tells a missing key from an empty one.
std::optional<std::string> platform_read(const std::wstring& folder, const place& at) {
    char value[10240];
    GetPrivateProfileStringA(std::string(at.section).c_str(), std::string(at.key).c_str(), "\x01", value, sizeof value,
                             place_file(folder, at).c_str());
    if (std::string_view(value) == "\x01") return std::nullopt;
    return value;
}

std::optional<std::string> platform_highest(const std::wstring& folder, const setting& row) {
    for (auto at = row.places.rbegin(); at != row.places.rend(); ++at)
        if (auto value = platform_read(folder, *at)) return value;
    return std::nullopt;
}

// The platform's way: per setting, GetPrivateProfileStringA from the highest place down until one holds the key.
void platform_load(const std::wstring& folder) {
    for (const setting& row : settings_map)
        write_text(row.source, window_form(row, platform_highest(folder, row).value_or(""), false));
}

// The platform's way: a changed setting written with one WritePrivateProfileStringA to its
// home and to each higher place that holds the key, each call its own file rewrite.
void platform_deploy(const std::wstring& folder) {
    for (const setting& row : settings_map) {
        const std::string text = read_text(row.source);
        const std::optional<std::string> held = platform_highest(folder, row);
        if (held && window_form(row, *held, false) == text) continue;
        const std::optional<std::string> value = file_form(row, text, false);
        if (!value) continue;
        for (const place& at : row.places)
            if (&at == &row.places.front() || platform_read(folder, at))
                WritePrivateProfileStringA(std::string(at.section).c_str(), std::string(at.key).c_str(), value->c_str(),
                                           place_file(folder, at).c_str());
    }
}

// Every round deploys other values than the last, so each file is really written.
void edit_controls(int round) {
    const std::string n = std::to_string(round);
    control_texts[control::服务器名称输入框] = "\xB7\xFE\xCE\xF1\xC6\xF7 " + n;
    control_texts[control::管理员密码输入框] = "secret" + n;
    control_texts[control::服务器模式下拉框] = round % 2 ? "PVP" : "PVE";
    control_texts[control::人数上限下拉框] = std::to_string(20 + round % 40);
    control_texts[control::Steam端口] = std::to_string(27015 + round % 100);
    control_texts[control::服务器端口] = std::to_string(7777 + round % 100);
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path base = fs::path(temp) / ("settings-bench-" + std::to_string(GetCurrentProcessId()));
    lay_out(base);
    std::printf("%d copies of the seven files, visited in turn:\n\n", folder_count);
    for (const auto& [relative, contents] : server_files)
        std::printf("- %s: %zu bytes\n", relative.c_str(), contents.size());
    std::printf("\n");
    constexpr int rounds = 200;
    const auto in_folder = [&](auto action) {
        return [&, action](int round) {
            bench_run_directory = folder_of(base, round % folder_count);
            action(round);
        };
    };
    const double ours_load = timed_rounds(rounds, in_folder([](int) { load_settings(); })).median;
    const double platform_load_ms = timed_rounds(rounds, in_folder([](int) { platform_load(bench_run_directory); })).median;
    const auto same_folder = [&](auto action) {
        return [&, action](int round) {
            bench_run_directory = folder_of(base, 0);
            action(round);
        };
    };
    const double ours_warm = timed_rounds(rounds, same_folder([](int) { load_settings(); })).median;
    const double platform_warm = timed_rounds(rounds, same_folder([](int) { platform_load(bench_run_directory); })).median;
    const double ours_deploy = timed_rounds(rounds, in_folder([](int round) { edit_controls(round); deploy_settings(); })).median;
    const double platform_deploy_ms =
        timed_rounds(rounds, in_folder([](int round) { edit_controls(round + 1); platform_deploy(bench_run_directory); })).median;

    std::printf("Median of %d rounds each; the platform's way is one GetPrivateProfileStringA or\n"
                "WritePrivateProfileStringA per setting.\n", rounds);
    table_header("platform's profile calls");
    table_row("full load, files not cached", ours_load, platform_load_ms, "ms");
    table_row("full load, same files again", ours_warm, platform_warm, "ms");
    table_row("full deploy, six values changed, flushed", ours_deploy, platform_deploy_ms, "ms");
    std::printf("\nDeploys: %d log lines, %d failure boxes.\n", log_lines, message_boxes);
    fs::remove_all(base);
    return message_boxes == 0 ? 0 : 1;
}
