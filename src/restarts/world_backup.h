// The world a planned restart backs up while the server is down: the game's
// databases directly in the server's Saved folder, copied into the world's own
// backups folder, ConanDeployBackups in the server's folder (and below it a folder
// named after the -userdir=, where there is one), as YYYY-MM-DD_HHMM. The choices
// are functions of names; the copying is the Win32 edge's, on a worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/background_work.h"
#include "base/time_stamp.h"

inline constexpr std::wstring_view backups_folder = L"ConanDeployBackups";

// "2026-12-12_0400": the planned restart's date and time.
std::wstring backup_folder_name(const date_time& planned);

// Whether a name has the form backup_folder_name gives, or that name with
// ".partial" (a copy not yet complete); nothing else in the backups folder is ever
// touched.
bool is_backup_folder_name(std::wstring_view name);
bool is_partial_backup_name(std::wstring_view name);

// The world's backups folder below the server's folder: ConanDeployBackups, and
// below it a folder of each -userdir='s own, never outside. A plain name (PvP)
// stays as it is; any other -userdir= (D:\W\PvP, .., a\b) is its whole folder,
// user_dir_folder (resolved; a relative one lies under the server's ConanSandbox
// folder), in one name, each run of ":" and separators made "_": D_W_PvP, and
// \\nas\w gives _nas_w. A plain name that starts like those ("_" first or second)
// goes the whole folder's way too, so that it never falls on a path's. Two paths
// that differ only in "_" against a separator (E:\W_PvP, E:\W\PvP) still share
// one. Closing separators do not count; letter case stays as given.
std::wstring world_backups_folder(std::wstring_view user_dir, std::wstring_view user_dir_folder);

// Of the names of the files in the Saved folder, those of the world: every *.db
// but the game's own game_backup_*.db copies, each with its -wal, -shm and
// -journal companions where present; in the listing's order.
std::vector<std::wstring> world_files(const std::vector<std::wstring>& names);

// Of the backup folders, those to remove so that `keep` stay: the one just made,
// whatever its name (a clock set back makes it older than others), and the
// newest others by name.
std::vector<std::wstring> backups_to_remove(std::vector<std::wstring> names, std::size_t keep,
                                            std::wstring_view just_made);

// The last time one of the world's files in the Saved folder (a full path) was
// written, as seconds before now: a server still saving it is not ended by force.
// Nothing when none can be read.
std::optional<std::int64_t> seconds_since_world_written(const std::wstring& saved_folder);

struct backup_outcome {
    bool backed_up = false;
    std::string text;  // the backup folder as shown, or the reason it failed
};

using backup_work = background_work<backup_outcome>;

struct backup_request {
    std::wstring saved_folder;    // the world's, whole
    std::wstring backups_folder;  // whole
    std::string shown_folder;     // the backups folder as the log names it
    date_time planned;
    int keep;
};

// Starts the backup on a worker thread, keeping the `keep` newest backups. The
// copy goes to a temporary folder, each file flushed to the disk, which is renamed
// once complete: a backup folder is whole or absent, also after a power cut.
std::shared_ptr<backup_work> start_backup(backup_request request);
