// Where a slot's server answers A2S_INFO: its query port, and the address to ask it
// at. A pure function of the server's batch file and its Engine layer files.
//
// The port is the first of these that is a port number (1 to 65535 in decimal
// digits, nothing else): -QueryPort= of the batch file (read as cmd reads it,
// remarks left out, the switch's name in any letter case); GameServerQueryPort of
// [OnlineSubsystemSteam] as the server reads it across its Engine layers, the
// window's Steam端口 row; 27015. A value that is no port number, such as a %VAR%
// the batch file sets, falls through to the next of them, as the highest layer
// holding the key is what the server reads: a Saved Engine.ini holding "abc" gives
// 27015, not a lower file's port.
//
// The address is -MULTIHOME= of the batch file when that is a dotted IPv4 address
// (four numbers 0 to 255, without leading zeros, which Windows would read as
// octal); else, a host name, a %VAR%, 0.0.0.0 (every address) or none, the server
// listens on every address, and 127.0.0.1 reaches it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_layers.h"

struct query_target {
    std::string address;
    int port = 0;
    bool operator==(const query_target&) const = default;
};

// bytes_of and saved_folder as for loaded_text: the Engine layers' bytes, which the
// caller reads, and the server's Saved configuration folder (nothing when its
// -userdir= cannot be known: the Saved Engine.ini is then passed over).
query_target query_target_of(std::string_view batch_file, const file_lookup& bytes_of,
                             const std::optional<server_path>& saved_folder);
