#include "settings/settings_kept.h"

#include <algorithm>

#include "settings/deploy_undone.h"
#include "settings/profile_text.h"

namespace {

using saved_at = std::optional<server_path>;

std::vector<saved_at> saved_folders_of(std::span<const std::string> user_dirs) {
    std::vector<saved_at> folders;
    for (const std::string& user_dir : user_dirs)
        if (saved_at folder = saved_folder_path(user_dir); std::ranges::find(folders, folder) == folders.end())
            folders.push_back(std::move(folder));
    return folders;
}

// Each setting's text as a server with that Saved folder reads it from the files.
std::vector<std::string> texts_in(std::span<const layer_file> files, const saved_at& saved) {
    const file_lookup bytes_of = lookup_in(files);
    std::vector<std::string> texts;
    for (const setting& row : settings_map) texts.push_back(loaded_text(row, bytes_of, saved));
    return texts;
}

// Whether the files tell the setting's value: each of its places' files could be
// read, and one holds the key.
bool told_by(const setting& row, const file_lookup& bytes_of, const saved_at& saved) {
    bool held = false;
    for (const place& at : row.places) {
        if (at.file.in_saved_folder && !saved) continue;
        const std::optional<std::string>& bytes = bytes_of(layer_file_path(at.file, saved));
        if (!bytes) return false;
        held = held || read_profile_value(*bytes, at.section, at.key).has_value();
    }
    return held;
}

bool has_place_in(const setting& row, const server_path& path, const saved_at& saved) {
    return std::ranges::any_of(row.places, [&](const place& at) { return layer_file_path(at.file, saved) == path; });
}

}  // namespace

std::vector<server_path> kept_layer_paths(std::span<const std::string> user_dirs) {
    std::vector<server_path> paths;
    for (const saved_at& saved : saved_folders_of(user_dirs))
        for (server_path& path : layer_file_paths(saved))
            if (std::ranges::find(paths, path) == paths.end()) paths.push_back(std::move(path));
    return paths;
}

kept_settings keep_settings(std::span<const layer_file> before, std::vector<layer_file> after,
                            std::span<const std::string> user_dirs, const file_replacer& replace) {
    const file_lookup bytes_before = lookup_in(before);
    std::vector<bool> written(settings_map.size()), unwritable(after.size());
    // One server after the other: the shipped files are all of theirs, and a
    // setting written back for one reads as unchanged for the next.
    for (const saved_at& saved : saved_folders_of(user_dirs)) {
        const std::vector<std::string> now = texts_in(after, saved), was = texts_in(before, saved);
        std::vector<std::string> texts = now;
        for (std::size_t row = 0; row < settings_map.size(); ++row)
            if (told_by(settings_map[row], bytes_before, saved)) texts[row] = was[row];
        const auto needed = [&](const server_path& path) {
            for (std::size_t row = 0; row < settings_map.size(); ++row)
                if (texts[row] != now[row] && has_place_in(settings_map[row], path, saved)) return true;
            return false;
        };
        const std::vector<layer_file> as_read = after;
        const std::vector<bool> cannot = deploy_to_files(after, texts, now, saved);
        for (std::size_t i = 0; i < after.size(); ++i) {
            // deploy_to_files refuses every home it cannot read; that counts only
            // where a setting written back has a place.
            const bool changed = after[i].bytes != as_read[i].bytes;
            if ((cannot[i] && needed(after[i].path)) || (changed && !replace(after[i]))) {
                unwritable[i] = true;
                after[i] = as_read[i];
            }
        }
        const std::vector<std::string> kept = texts_in(after, saved);
        for (std::size_t row = 0; row < settings_map.size(); ++row)
            if (texts[row] != now[row] && kept[row] == texts[row]) written[row] = true;
    }
    kept_settings outcome;
    for (std::size_t row = 0; row < settings_map.size(); ++row)
        if (written[row]) outcome.written.emplace_back(setting_name(settings_map[row]));
    for (std::size_t i = 0; i < after.size(); ++i)
        if (unwritable[i]) outcome.unwritable.push_back(after[i].path);
    return outcome;
}
