// Which running server is a slot's own. Several servers share one executable name
// on a machine: installs in other folders, each perhaps with a tool of its own, and
// instances of one install told apart by -userdir=. A slot's server is a process of
// the watched name whose executable lies in the slot's server folder (or below it)
// and whose -userdir= is the slot's; a process that the slot's last restart started
// is its own whatever its folder. Functions of texts; opening the processes is the
// Win32 edge's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The engine's bootstrap, in an install's root.
inline constexpr std::string_view bootstrap_name = "ConanSandboxServer.exe";

// The folder of the server that a batch file starts: of the first command whose
// program, or the program after "start" (its title, the first quoted word, and its
// switches passed over, in any order), has the server's file name, the bootstrap's
// or the watched one (ASCII case folded; cmd finds the name without ".exe" too),
// resolved against the folder that the lines before it change into (cd, cd /d,
// chdir, pushd, popd, a drive's line "D:" or "%~d0"; no change: the tool's folder).
// cmd keeps a folder for each drive: "cd D:\x" without /d moves only where D: is
// the current drive, which at the start is the tool's (its letter given; any other
// character where the tool's folder has none). Other programs (steamcmd, an
// update batch file, timeout) are passed over. A cd without a folder, such as
// "cd >> marker.txt", only prints the folder and changes nothing. %~dp0 is the
// tool's folder. The result is whole (D:\ConanServer2; D:\ or \ for a drive's root)
// or relative to the tool's folder, starting with ".\"; nothing when the batch file
// starts no server, or when a folder on the way holds a variable the tool cannot
// resolve. The server's root stands for its binaries' folder (see server_root_of).
//
// The batch file is read as cmd reads it (see batch_file_text): code page 936, or
// UTF-8 after "chcp 65001". Nothing when a command before the server's holds a
// lead byte with no second byte after it (text in some other encoding, whose words
// cannot be told apart).
std::optional<std::string> server_folder_in_batch(std::string_view batch_file, std::string_view watched_name,
                                                  char tool_drive);

// The letter of a folder's drive, or '?' for one without (a share).
inline char drive_letter_of(std::wstring_view folder) {
    const bool lettered = folder.size() >= 2 && folder[1] == L':' &&
                          ((folder[0] >= L'a' && folder[0] <= L'z') || (folder[0] >= L'A' && folder[0] <= L'Z'));
    return lettered ? static_cast<char>(folder[0]) : '?';
}

// An install's root for the folder of one of its programs: the Shipping exe lies
// in ROOT\ConanSandbox\Binaries\Win64, the bootstrap in ROOT itself. Backslashes
// or slashes, letter case folded; any other folder stands for itself. Closing
// separators are dropped, but a drive's root (\, D:\) keeps its own.
std::string server_root_of(std::string_view folder);
std::wstring server_root_of(std::wstring_view folder);

// The file lies in the folder or below it: ASCII letter case folded, / and \ alike,
// the folder with or without its closing separator.
bool lies_in_folder(std::wstring_view file, std::wstring_view folder);

// The two name one folder, by the same rule.
bool same_folder(std::wstring_view a, std::wstring_view b);

// What a slot knows of its server: its folder (whole) and its -userdir= (empty for
// none); nothing where it cannot know it. The folder's identity on its volume
// (folder_identity_win32.h), where it can be had, tells the folder by any other
// spelling: a subst drive, a short 8.3 name.
struct slot_server {
    std::optional<std::wstring> folder;
    std::optional<std::string> user_dir;
    std::optional<std::wstring> folder_identity;
    bool known() const { return folder && user_dir; }
};

// The -userdir= of a batch file or a command line, as the settings read it;
// nothing when it holds a variable (%).
std::optional<std::string> known_user_dir(std::string_view batch_or_command_line);

// What is read of one running process of the watched name; nothing where it could
// not be read.
struct process_facts {
    bool in_last_restart = false;              // the slot's last restart started it
    std::optional<std::wstring> executable;     // whole path
    std::optional<std::string> user_dir;        // from its command line
    std::optional<std::wstring> root_identity;  // of the install folder its executable lies in
    std::string unreadable;                     // why it could not be read; empty when it could
};

enum class server_owner { slot, other, cannot_tell };

server_owner owner_of(const slot_server& wanted, const process_facts& process);

// One process of the slot's name, as judged at one look.
struct judged_process {
    unsigned long id = 0;
    server_owner owner = server_owner::other;
    bool unreadable = false;  // what would tell its owner could not be read
};

// A slot's look at the processes of its name.
struct slot_look {
    std::vector<unsigned long> own;        // its own; where it goes by the name, those it cannot tell too
    std::vector<unsigned long> set_aside;  // unreadable, newly seen beside its own server: another's
    bool cannot_tell = false;              // one of them might be its own
};

// server_known: the slot knows its folder and -userdir=. own_just_ended: the slot
// held its own server's process until this look. A process that cannot be read,
// running beside the slot's own server (found now, or held until now), is not the
// slot's: another account's server must not hide a crash of its own for good; one
// set aside at an earlier look stays aside. Any other a slot cannot tell might be
// its own: a slot never starts a second server on a guess.
slot_look look_at(std::span<const judged_process> processes, bool server_known, bool own_just_ended,
                  std::span<const unsigned long> set_aside_before);

// Two slots whose servers are one: both known, the same folder and -userdir.
bool same_server(const slot_server& a, const slot_server& b);
