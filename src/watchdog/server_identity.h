// Which running server is a slot's own. Several servers share one executable name
// on a machine: installs in other folders, each perhaps with a tool of its own, and
// instances of one install told apart by -userdir=. A slot's server is a process of
// the watched name whose executable lies in the slot's server folder (or below it)
// and whose -userdir= is the slot's; a process that the slot's last restart started
// is its own whatever its folder. Functions of texts; opening the processes is the
// Win32 edge's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folder of the program that a batch file starts: the first command whose
// program, or the program after "start" (its title and switches passed over), ends
// in ".exe", resolved against the folder that the lines before it change into
// (cd, cd /d, chdir, pushd, popd; no change: the tool's folder). A cd without a
// folder, such as "cd >> marker.txt", only prints the folder and changes nothing.
// %~dp0 is the tool's folder. The result is whole (D:\ConanServer2) or relative to
// the tool's folder, starting with ".\"; nothing when the batch file starts no
// .exe, or when a folder on the way holds a variable the tool cannot resolve.
// The server's root stands for its binaries' folder (see server_root_of).
std::optional<std::string> server_folder_in_batch(std::string_view batch_file);

// An install's root for the folder of one of its programs: the Shipping exe lies
// in ROOT\ConanSandbox\Binaries\Win64, the bootstrap in ROOT itself. Backslashes
// or slashes, letter case folded; any other folder stands for itself.
std::string server_root_of(std::string_view folder);
std::wstring server_root_of(std::wstring_view folder);

// The file lies in the folder or below it: ASCII letter case folded, / and \ alike,
// the folder with or without its closing separator.
bool lies_in_folder(std::wstring_view file, std::wstring_view folder);

// The two name one folder, by the same rule.
bool same_folder(std::wstring_view a, std::wstring_view b);

// What a slot knows of its server: its folder (whole) and its -userdir= (empty for
// none); nothing where it cannot know it.
struct slot_server {
    std::optional<std::wstring> folder;
    std::optional<std::string> user_dir;
    bool known() const { return folder && user_dir; }
};

// The -userdir= of a batch file or a command line, as the settings read it;
// nothing when it holds a variable (%).
std::optional<std::string> known_user_dir(std::string_view batch_or_command_line);

// What is read of one running process of the watched name; nothing where it could
// not be read.
struct process_facts {
    bool in_last_restart = false;           // the slot's last restart started it
    std::optional<std::wstring> executable;  // whole path
    std::optional<std::string> user_dir;     // from its command line
};

enum class server_owner { slot, other, cannot_tell };

server_owner owner_of(const slot_server& wanted, const process_facts& process);

// Two slots whose servers are one: both known, the same folder and -userdir.
bool same_server(const slot_server& a, const slot_server& b);
