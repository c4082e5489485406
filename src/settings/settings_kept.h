// The settings across a server update. steamcmd replaces every shipped file that
// the new build changes, so a setting deployed into one (its home, where no Saved
// file holds it) is back to stock after the update, silently. So the settings are
// read as each server of the install reads them, by its -userdir=, before the
// update and after it, and each that the update changed is written back as a
// deploy writes it: into its home and every higher place that holds the key.
// Functions of the files' bytes; reading and replacing them is the caller's.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "settings/settings_layers.h"

struct kept_settings {
    std::vector<std::string> written;     // the settings' names, in the map's order, each once
    std::vector<server_path> unwritable;  // the files that could not take them, each once
};

// Every file of the layers of the servers with these -userdir= values, each once,
// in the order in which the map first names it; the Saved files of a -userdir=
// holding % are not among them.
std::vector<server_path> kept_layer_paths(std::span<const std::string> user_dirs);

// Puts the file's bytes in its place; false when it could not.
using file_replacer = std::function<bool(const layer_file& file)>;

// The files of kept_layer_paths as read before the update and after it. A setting
// counts as changed when a server reads another text for it now; it is written
// back only where the files before told its value (all of them could be read,
// and one held the key: one that none held stays as the update added it). A
// file that cannot take the changes is left as the update made it.
kept_settings keep_settings(std::span<const layer_file> before, std::vector<layer_file> after,
                            std::span<const std::string> user_dirs, const file_replacer& replace);
