// A deploy made while the server runs can be undone: the server writes its INI
// files back as it ends, with the values it loaded at its start. So what such a
// deploy changed is kept, and before the tool next starts that server each of
// those settings that reads as its value from before the deploy again is written
// again as deployed. A setting that reads as anything else was changed in game
// meanwhile, and stands. Functions of texts; the files are the caller's.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_map.h"

struct deployed_change {
    std::size_t row;  // in the settings map
    std::string before, deployed;
};

// Adds a deploy's changes to those still to be confirmed: a setting deployed again
// keeps the value from before the first deploy, and takes the new one.
void add_deployed(std::vector<deployed_change>& pending, std::span<const deployed_change> changes);

// The changes that the server undid: the setting's text as the load would show it
// now (one for each row of the map) is its text from before the deploy again.
std::vector<deployed_change> undone_changes(std::span<const deployed_change> pending,
                                            std::span<const std::string> now_texts);

// The setting as the window names it: its label's text without the closing "：".
std::string_view setting_name(const setting& row);
