// Fills the six settings controls from the configuration files, once, when the
// main window has been created: each shows the value the server uses from its
// files. A missing or unreadable file, section or key shows as the empty text;
// nothing is reported.
#include "settings/load_settings.h"

#include <algorithm>
#include <deque>

#include "base/controls.h"
#include "base/run_directory.h"
#include "base/whole_file.h"
#include "settings/launch_switches.h"
#include "settings/loaded_texts.h"
#include "settings/profile_file.h"
#include "settings/settings_layers.h"

void load_settings() {
    const std::optional<server_path> saved_folder = saved_folder_path(user_dir_of(read_batch_file(server_batch_file)));
    // Each file read once, and only when a lookup reaches it; a deque keeps the
    // bytes handed out where they are as more files are read.
    std::deque<layer_file> read;
    const file_lookup bytes_of = [&](const server_path& path) -> const std::optional<std::string>& {
        const auto found = std::ranges::find(read, path, &layer_file::path);
        if (found != read.end()) return found->bytes;
        return read.emplace_back(layer_file{path, read_file_bytes(settings_file_path(path))}).bytes;
    };
    for (std::size_t row = 0; row < settings_map.size(); ++row) {
        loaded_texts()[row] = loaded_text(settings_map[row], bytes_of, saved_folder);
        write_text(settings_map[row].source, loaded_texts()[row]);
    }
}
