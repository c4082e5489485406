// Fills the six settings controls from the configuration files, once, when the
// main window has been created: each shows the value the server uses from its
// files. A missing or unreadable file, section or key shows as the empty text;
// nothing is reported.
#include "settings/settings.h"

#include "app/controls.h"
#include "settings/launch_switches.h"
#include "settings/profile_file.h"
#include "settings/settings_layers.h"

void load_settings() {
    const std::string batch_file = read_server_batch_file();
    const std::string saved_folder = saved_folder_path(user_dir_of(batch_file));
    const std::vector<layer_file> files = read_layer_files(saved_folder);
    for (const setting& row : settings_map) write_text(row.source, loaded_text(row, files, saved_folder));
}
