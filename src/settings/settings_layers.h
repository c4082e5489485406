// The settings across the layers of their files: which place a control's value
// comes from, and which places a deploy writes. The files come in as bytes and go
// out as bytes; reading and replacing them is the caller's.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_map.h"

// Where a configuration file or folder of the server lies: below the server's
// folder (the tool's own, or a slot's), written as the tool writes its paths, with
// a leading slash (/conanSandbox/config/DefaultEngine.ini); or whole, in the Saved
// folder of an absolute -userdir= (D:\Data/Saved/Config/WindowsServer/Game.ini).
// The text is what the failure box names.
struct server_path {
    std::string text;
    bool whole = false;
    bool operator==(const server_path&) const = default;
};

// A configuration file as read: where it lies, and its bytes (empty when it is not
// there, nothing when it cannot be read).
struct layer_file {
    server_path path;
    std::optional<std::string> bytes;
};

// The server's Saved folder (its world and its configuration): ConanSandbox/Saved;
// the server's -userdir=NAME puts it under ConanSandbox/NAME, and an absolute one
// (D:\Data, \\host\share, \Data or /Data) stands as it is, whole. Nothing when it
// cannot be known: NAME holds a %, a variable that the batch file sets.
std::optional<server_path> server_saved_folder(std::string_view user_dir);

// The Saved folder's configuration files' folder, with its closing slash; nothing
// when the Saved folder cannot be known. Then no Saved file is read or written,
// and the deploy names the switch.
std::optional<server_path> saved_folder_path(std::string_view user_dir);

// A folder with a drive, or that starts with a slash or a backslash.
bool is_absolute_folder(std::string_view folder);

// Where a file of the layers lies; a Saved file in the given Saved folder.
server_path layer_file_path(const config_file& file, const std::optional<server_path>& saved_folder);

// Every file that a place of the map names, each once, in the order in which the
// map first names it.
std::vector<server_path> layer_file_paths(const std::optional<server_path>& saved_folder);

// The bytes of a file of the layers by its path, as layer_file holds them. The load
// reads a file only when a lookup first reaches it: a setting held in a Saved file
// never needs the layers below.
using file_lookup = std::function<const std::optional<std::string>&(const server_path& path)>;

// The lookup over files read whole; each path looked up is among them, and they
// outlive the lookup.
file_lookup lookup_in(std::span<const layer_file> files);

// The text the control shows: the value of the highest place that holds the key
// (an empty value counts as held), in its window form; the empty text when none does.
std::string loaded_text(const setting& row, const file_lookup& bytes_of, const std::optional<server_path>& saved_folder);

// Writes the controls' texts, one for each row of the map in its order, into the
// files' bytes. A setting whose text differs from the one the window last loaded
// or deployed for it (shown, in the same order), or that no place holds while its
// box is not empty, goes to its home and to every higher place that holds the key;
// nothing is created above the home. A setting the operator did not touch is not written, whatever the
// files hold now: an admin's change made in game meanwhile stands. Returns for each file
// whether it cannot take its changes: it could not be read while the deploy
// needs it (a home always), or a value for it holds a line break.
std::vector<bool> deploy_to_files(std::vector<layer_file>& files, std::span<const std::string> texts,
                                  std::span<const std::string> shown, const std::optional<server_path>& saved_folder);
