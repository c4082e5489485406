/*
 * Resolves each row of settings_map across its layered files. Loading takes the value of the
 * highest reachable place that holds the key, and a deploy writes a changed text into the home and
 * into every higher place already holding that key. Files travel as layer_file entries whose bytes
 * are absent when they cannot be read, and file_lookup fetches those bytes by path. Places in the
 * Saved folder are passed over while that folder is unknown, so layer_file_paths, loaded_text and
 * deploy_to_files agree on which files take part.
 */
#include "settings/settings_layers.h"

#include <algorithm>
#include <ranges>

#include "settings/profile_text.h"

namespace {

using saved_at = std::optional<server_path>;

std::size_t index_of(std::span<const layer_file> files, const server_path& path) {
    // Returns the position of the first file with this path, or files.size() when none has it, so
    // callers pass only paths that are among the files.
    return static_cast<std::size_t>(std::ranges::find(files, path, &layer_file::path) - files.begin());
}

std::size_t index_of(std::span<const layer_file> files, const place& at, const saved_at& saved_folder) {
    // Resolves the place with the same Saved folder that built the file list, so the path matches
    // an entry.
    return index_of(files, layer_file_path(at.file, saved_folder));
}

// A place in a Saved folder that cannot be known is passed over.
bool reachable(const place& at, const saved_at& saved_folder) {
    // A place outside the Saved folder is always reachable; a Saved place is reachable only when
    // the folder is known.
    return !at.file.in_saved_folder || saved_folder.has_value();
}

// The raw value and whether its file carries UTF-8 values, which window_form needs for its
// conversion.
struct held_value {
    std::string value;
    bool utf8_file;
};

// The value of the highest place whose file could be read and holds the key.
std::optional<held_value> highest_held(const setting& row, const file_lookup& bytes_of, const saved_at& saved_folder) {
    // Places are stored lowest first, so walking them in reverse makes the first match the winning
    // layer.
    for (const place& at : std::views::reverse(row.places)) {
        if (!reachable(at, saved_folder)) continue;
        const std::optional<std::string>& bytes = bytes_of(layer_file_path(at.file, saved_folder));
        // An unreadable file is skipped, letting a lower layer supply the value.
        if (!bytes) continue;
        if (std::optional<std::string> value = read_profile_value(*bytes, at.section, at.key))
            return held_value{std::move(*value), values_are_utf8(*bytes)};
    }
    return std::nullopt;
}

}  // namespace

server_path layer_file_path(const config_file& file, const std::optional<server_path>& saved_folder) {
    // A Saved file reaches this branch only when the folder is unknown, and reachable keeps such
    // places out of every caller.
    if (!file.in_saved_folder || !saved_folder) return {std::string(file.path)};
    // For example, "/ConanSandbox/Saved/Config/WindowsServer/" plus "Engine.ini"; the path is
    // whole exactly when the folder is.
    return {saved_folder->text + std::string(file.path), saved_folder->whole};
}

bool is_absolute_folder(std::string_view folder) {
    // "D:\Data" has ':' at index 1, and "\\host\share" starts with a backslash, so both count;
    // "Data" does not.
    return folder.starts_with('\\') || folder.starts_with('/') || (folder.size() >= 2 && folder[1] == ':');
}

std::optional<server_path> server_saved_folder(std::string_view user_dir) {
    if (user_dir.find('%') != std::string_view::npos) return std::nullopt;
    if (user_dir.empty()) return server_path{"/ConanSandbox/Saved"};
    // A relative NAME such as "MyDir" gives "/ConanSandbox/MyDir/Saved".
    if (!is_absolute_folder(user_dir)) return server_path{"/ConanSandbox/" + std::string(user_dir) + "/Saved"};
    return server_path{std::string(user_dir) + "/Saved", true};
}

std::optional<server_path> saved_folder_path(std::string_view user_dir) {
    std::optional<server_path> saved = server_saved_folder(user_dir);
    // Closing with a slash lets layer_file_path append a file name directly.
    if (saved) saved->text += "/Config/WindowsServer/";
    return saved;
}

std::vector<server_path> layer_file_paths(const std::optional<server_path>& saved_folder) {
    std::vector<server_path> paths;
    for (const setting& row : settings_map)
        for (const place& at : row.places) {
            if (!reachable(at, saved_folder)) continue;
            // The linear search keeps the order of first naming and drops repeats; Engine.ini,
            // named by four rows, appears once.
            if (server_path path = layer_file_path(at.file, saved_folder); std::ranges::find(paths, path) == paths.end())
                paths.push_back(std::move(path));
        }
    return paths;
}

file_lookup lookup_in(std::span<const layer_file> files) {
    return [files](const server_path& path) -> const std::optional<std::string>& {
        // Dereferences the search result unchecked, so the path must be among the files.
        return std::ranges::find(files, path, &layer_file::path)->bytes;
    };
}

std::string loaded_text(const setting& row, const file_lookup& bytes_of, const std::optional<server_path>& saved_folder) {
    const std::optional<held_value> held = highest_held(row, bytes_of, saved_folder);
    return held ? window_form(row, held->value, held->utf8_file) : std::string();
}

std::vector<bool> deploy_to_files(std::vector<layer_file>& files, std::span<const std::string> texts,
                                  std::span<const std::string> shown, const std::optional<server_path>& saved_folder) {
    // Looks up in the vector being rewritten, so a later row's highest_held sees what earlier rows
    // wrote.
    const file_lookup bytes_of = [&](const server_path& path) -> const std::optional<std::string>& {
        return files[index_of(files, path)].bytes;
    };
    std::vector<bool> cannot(files.size(), false);
    for (const setting& row : settings_map) {
        // Every row's home must be readable, even for a row that is not written.
        const std::size_t home = index_of(files, row.places.front(), saved_folder);
        if (!files[home].bytes) cannot[home] = true;
    }
    for (std::size_t r = 0; r < settings_map.size(); ++r) {
        const setting& row = settings_map[r];
        const std::string& text = texts[r];
        const std::optional<held_value> held = highest_held(row, bytes_of, saved_folder);
        // Not touched: a change made meanwhile stands, and an empty box that no
        // place fills writes no empty key.
        if (text == shown[r] && (held || text.empty())) continue;
        if (!file_form(row, text, false)) continue;  // a mode that is neither word keeps the files' values
        // Places are taken lowest first, so the home is written first.
        for (const place& at : row.places) {
            if (!reachable(at, saved_folder)) continue;
            const std::size_t index = index_of(files, at, saved_folder);
            std::optional<std::string>& bytes = files[index].bytes;
            if (!bytes) {
                cannot[index] = true;  // a higher file that may hold the key
                continue;
            }
            // The places are a span into the map, so the address tells the home apart from the
            // other places.
            const bool is_home = &at == &row.places.front();
            // Above the home, a key is only rewritten where it already exists and is never
            // created.
            if (!is_home && !read_profile_value(*bytes, at.section, at.key)) continue;
            // The check above passed with utf8 false; only mode rows can yield nothing, and for
            // them the encoding flag changes nothing, so a value is present.
            const std::string value = *file_form(row, text, values_are_utf8(*bytes));
            // A value with a line break cannot sit on one ini line, so its file is flagged and
            // this key is left as it was.
            if (!fits_on_one_line(value)) {
                cannot[index] = true;
                continue;
            }
            *bytes = write_profile_value(*bytes, at.section, at.key, value);
        }
    }
    return cannot;
}
