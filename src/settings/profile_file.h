// The configuration files on disk. A file is read whole and replaced whole: the
// new contents go to a temporary file beside it, are flushed, and are renamed over
// it, so a crash or a failed write never leaves a file cut short.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_layers.h"

// A path below the tool's folder follows the run directory as it stands, forward
// slashes and all, as in D:\Server/conanSandbox/config/DefaultEngine.ini; a whole
// one (an absolute Saved folder's) stands as it is.
std::wstring settings_file_path(const server_path& path);

// Every file of the settings' layers, each read once (see layer_file_paths).
std::vector<layer_file> read_layer_files(const std::optional<server_path>& saved_folder);

// The bytes of a batch file beside the tool (StartServer.bat, a slot's
// StartServerN.bat); empty when it is not there or cannot be read.
std::string read_batch_file(std::string_view name);

// The file's bytes; empty when there is no such file (or folder); nothing when it
// is there but cannot be read.
std::optional<std::string> read_file_bytes(const std::wstring& path);

// False, with the file as it was, when it is read-only, its folder is missing, or
// any step fails; a file that does not exist yet is created.
bool replace_file_bytes(const std::wstring& path, std::string_view bytes);
