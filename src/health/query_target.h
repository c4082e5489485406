// Where a slot's server answers A2S_INFO: its query port, and the address to ask it
// at. A pure function of the server's batch file and its Engine layer files.
//
// The port (1 to 65535 in decimal digits, nothing else) is -QueryPort= of the batch
// file (read as cmd reads it, remarks left out, the switch's name in any letter
// case) where it gives one; else GameServerQueryPort of [OnlineSubsystemSteam] as
// the server reads it across its Engine layers, the window's Steam端口 row; else
// 27015. Nothing where the port cannot be known: a -QueryPort= that is no number
// (a %VAR% the batch file sets), a highest value that is no number, or a Saved
// folder that cannot be known (its Engine.ini might hold the port). A guess would
// ask another server of the machine, whose answers would hide this one's silence.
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
std::optional<query_target> query_target_of(std::string_view batch_file, const file_lookup& bytes_of,
                                            const std::optional<server_path>& saved_folder);
