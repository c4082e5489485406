/*
 * Builds each settings file's wide path from a server_path, below a given folder or taken whole,
 * and reads or replaces files through those paths. The run-directory forms pass the tool's own
 * folder.
 */
#include "settings/profile_file.h"

#include "base/run_directory.h"
#include "base/whole_file.h"
#include "base/wide_text_win32.h"

std::wstring settings_file_path_in(const std::wstring& folder, const server_path& path) {
    return path.whole ? widen(path.text) : path_beside(folder, widen(path.text));
}

std::wstring settings_file_path(const server_path& path) { return settings_file_path_in(run_directory(), path); }

// Takes the paths by value so that each can be moved into its layer_file. An unreadable file still
// gets an entry, with bytes left as read_file_bytes returned them.
std::vector<layer_file> read_layer_files_in(const std::wstring& folder, std::vector<server_path> paths) {
    std::vector<layer_file> files;
    for (server_path& path : paths) {
        std::optional<std::string> bytes = read_file_bytes(settings_file_path_in(folder, path));
        files.push_back({std::move(path), std::move(bytes)});
    }
    return files;
}

std::vector<layer_file> read_layer_files(const std::optional<server_path>& saved_folder) {
    return read_layer_files_in(run_directory(), layer_file_paths(saved_folder));
}

// A file holding no bytes is never written and gives false, as a failed replace does.
bool replace_layer_file_in(const std::wstring& folder, const layer_file& file) {
    return file.bytes && replace_file_bytes(settings_file_path_in(folder, file.path), *file.bytes);
}
