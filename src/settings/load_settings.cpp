// Fills the six settings controls from the configuration files, once, when the
// main window has been created: each shows the value the server uses from its
// files. A missing or unreadable file, section or key shows as the empty text;
// nothing is reported.
#include "settings/settings.h"

#include <map>

#include "base/controls.h"
#include "base/tool_folder.h"
#include "settings/launch_switches.h"
#include "settings/loaded_texts.h"
#include "settings/profile_file.h"
#include "settings/settings_layers.h"

void load_settings() {
    const std::string saved_folder = saved_folder_path(user_dir_of(read_batch_file(server_batch_file)));
    // Each file read once, and only when a lookup reaches it.
    std::map<std::string, std::optional<std::string>, std::less<>> read;
    const file_lookup bytes_of = [&](const std::string& path) -> const std::optional<std::string>& {
        auto found = read.find(path);
        if (found == read.end()) found = read.emplace(path, read_file_bytes(settings_file_path(path))).first;
        return found->second;
    };
    for (std::size_t row = 0; row < settings_map.size(); ++row) {
        loaded_texts()[row] = loaded_text(settings_map[row], bytes_of, saved_folder);
        write_text(settings_map[row].source, loaded_texts()[row]);
    }
}
