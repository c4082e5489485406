// Players warned in game before a planned restart, through the server's Source
// RCON over TCP: where the server's RCON settings come from, and its packets.
//
// A packet is little-endian: int32 size (of what follows), int32 id, int32 type,
// the body and two zero bytes. Type 3 authenticates with the password, type 2
// runs a command; the server answers authentication with type 2 and the request's
// id, or id -1 for a refused password; command output comes as type 0. Other
// Source servers send an empty type-0 packet before the authentication answer,
// this game's server does not: both are taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct rcon_settings {
    bool enabled = false;
    std::string password;
    int port = 25575;  // the server drops the key from its file while it holds this default
};

// From [RconPlugin] of the Game.ini layers (DefaultGame.ini, then the Saved
// folder's Game.ini; the highest that holds a key wins), a -RconPort= switch in
// the slot's batch file winning over both. Enabled means 1 or True in any letter
// case; a port that is no number from 1 to 65535 is taken as missing.
rcon_settings rcon_settings_of(std::string_view default_game, std::string_view saved_game, std::string_view batch_file);

// The text players see: "服务器将在N分钟后重启 / Server restart in N min", or for an
// update "服务器将在N分钟后重启更新 / Server restart for an update in N min"; UTF-8.
std::string rcon_warning_text(int minutes, bool for_update);

namespace rcon_type {
inline constexpr std::int32_t response = 0, command = 2, auth_response = 2, auth = 3;
}

struct rcon_packet {
    std::int32_t id = 0, type = 0;
    std::string body;
};

std::string rcon_bytes(const rcon_packet& packet);

// Takes the first whole packet off the front of what was received so far.
enum class rcon_read { need_more, packet, malformed };
rcon_read take_rcon_packet(std::string& received, rcon_packet& packet);
