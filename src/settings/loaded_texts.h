// What the window last loaded or deployed for each setting, in the map's order:
// a deploy writes only the settings whose control's text differs from it.
#pragma once

#include <array>
#include <string>

#include "settings/settings_map.h"

inline std::array<std::string, settings_map.size()>& loaded_texts() {
    static std::array<std::string, settings_map.size()> texts;
    return texts;
}
