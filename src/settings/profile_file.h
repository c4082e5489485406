// The server's configuration files on disk, in a server's folder, each read whole
// and replaced whole (see whole_file.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/settings_layers.h"

// A path below a server's folder (whole) follows the folder as it stands, forward
// slashes and all, as in D:\Server/conanSandbox/config/DefaultEngine.ini; a whole
// one (an absolute Saved folder's) stands as it is.
std::wstring settings_file_path_in(const std::wstring& folder, const server_path& path);

// The same below the tool's folder.
std::wstring settings_file_path(const server_path& path);

// The files at these paths in a server's folder, each read as layer_file holds it.
std::vector<layer_file> read_layer_files_in(const std::wstring& folder, std::vector<server_path> paths);

// Every file of the settings' layers below the tool's folder, each read once (see
// layer_file_paths).
std::vector<layer_file> read_layer_files(const std::optional<server_path>& saved_folder);

// The file replaced with its bytes in a server's folder, as replace_file_bytes does.
bool replace_layer_file_in(const std::wstring& folder, const layer_file& file);
