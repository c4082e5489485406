#include "watchdog/server_identity.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/ascii_case.h"
#include "base/text_encodings.h"
#include "settings/launch_switches.h"
#include "watchdog/process_name.h"

namespace {

// The second byte of a code page 936 character (see leads_double_byte).
bool ends_double_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Whether each lead byte of the command has a second byte after it. One without
// is text in another encoding (a UTF-8 or Latin-1 byte may swallow the quote or
// the & after it), whose words cannot be told apart.
bool whole_characters(std::string_view command) {
    for (std::size_t at = 0; at < command.size(); ++at)
        if (leads_double_byte(command[at]) && !(++at < command.size() && ends_double_byte(command[at]))) return false;
    return true;
}

template <class Unit>
bool is_separator(Unit c) {
    return c == '\\' || c == '/';
}

// \ or D:\, whose separator is the folder itself.
template <class Unit>
bool is_drive_root(std::basic_string_view<Unit> folder) {
    return (folder.size() == 1 && is_separator(folder[0])) ||
           (folder.size() == 3 && folder[1] == ':' && is_separator(folder[2]));
}

// Whether the unit at the index is a separator of its own, not the second byte of
// a double-byte character.
bool separator_at(std::wstring_view text, std::size_t index) { return is_separator(text[index]); }
bool separator_at(std::string_view text, std::size_t index) {
    std::size_t at = 0;
    while (at < index) at += leads_double_byte(text[at]) ? 2 : 1;
    return at == index && is_separator(text[index]);
}

// The folder before the separator at the index; a drive's root keeps it.
template <class Unit>
std::basic_string<Unit> folder_before(std::basic_string_view<Unit> path, std::size_t separator) {
    const auto root = path.substr(0, separator + 1);
    return std::basic_string<Unit>(is_drive_root(root) ? root : root.substr(0, separator));
}

template <class Unit>
bool equal_folded(std::basic_string_view<Unit> a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](Unit x, char y) { return ascii_lower(x) == ascii_lower(static_cast<Unit>(y)); });
}

// A word of a command, its quotes removed; quoted: it started with a quote.
struct word {
    std::string text;
    bool quoted = false;
};

// The words of one command up to its first redirection, as cmd splits them: blanks
// and tabs between words, quotes keeping blanks together.
std::vector<word> words_of(std::string_view command) {
    std::vector<word> words;
    bool in_word = false, in_quotes = false;
    for (std::size_t at = 0; at < command.size(); ++at) {
        const char c = command[at];
        if (!in_quotes && (c == '>' || c == '<')) break;
        if (!in_quotes && (c == ' ' || c == '\t')) {
            in_word = false;
            continue;
        }
        if (!in_word) {
            words.push_back({});
            in_word = true;
            words.back().quoted = c == '"';
        }
        if (c == '"') {
            in_quotes = !in_quotes;
            continue;
        }
        words.back().text += c;
        if (leads_double_byte(c) && at + 1 < command.size()) words.back().text += command[++at];
    }
    return words;
}

// A folder or file named in the batch file, resolved against the current folder;
// nothing when it holds a variable other than %~dp0 (the tool's folder).
std::optional<std::string> resolved(const std::optional<std::string>& current, std::string_view named) {
    std::string name;
    bool in_tools_folder = false;
    for (std::size_t at = 0; at < named.size(); ++at) {
        if (named[at] == '%') {
            if (!equal_folded(named.substr(at, 5), "%~dp0")) return std::nullopt;
            if (!name.empty()) return std::nullopt;  // only at the start is it a folder
            in_tools_folder = true;
            at += 4;
            continue;
        }
        name += named[at] == '/' ? '\\' : named[at];
        if (leads_double_byte(named[at]) && at + 1 < named.size()) name += named[++at];
    }
    if (in_tools_folder) return ".\\" + name;
    while (name.starts_with(".\\")) name.erase(0, 2);  // as written, ".\x" is the current folder's x
    if (name.size() >= 2 && name[1] == ':')  // "D:x" is relative to D:'s own folder, which the file may not know
        return name.size() > 2 && is_separator(name[2]) ? std::optional(name) : std::nullopt;
    if (name.starts_with("\\\\")) return name;
    if (!current) return std::nullopt;
    if (name.starts_with('\\')) {  // the root of the current folder's drive (the tool's, unless a cd named one)
        const bool with_drive = current->size() >= 2 && (*current)[1] == ':';
        return (with_drive ? current->substr(0, 2) : "") + name;
    }
    const bool closed = !current->empty() && separator_at(*current, current->size() - 1);
    return *current + (closed ? "" : "\\") + name;
}

// The folder part of a file's path: all before its last separator, or up to it in
// a drive's root.
std::string folder_part(const std::string& file) {
    for (std::size_t at = file.size(); at-- > 0;)
        if (separator_at(file, at)) return folder_before<char>(file, at);
    return ".";
}

// The file name that ends a program's path: after its last separator, drive or
// variable (%~dp0 is one of five characters).
std::string_view file_name_part(std::string_view program) {
    std::size_t begin = 0;
    for (std::size_t at = 0; at < program.size(); ++at) {
        if (leads_double_byte(program[at])) ++at;
        else if (equal_folded(program.substr(at, 5), "%~dp0")) begin = (at += 4) + 1;
        else if (is_separator(program[at]) || program[at] == ':' || program[at] == '%') begin = at + 1;
    }
    return program.substr(std::min(begin, program.size()));
}

// Whether the program is the server: the bootstrap or the watched program, by its
// file name, with or without ".exe".
bool is_server_program(std::string_view program, std::string_view watched_name) {
    const std::string name = to_lower_case(file_name_part(program));
    for (const std::string_view server : {bootstrap_name, watched_name}) {
        const std::string wanted = to_lower_case(server);
        if (!wanted.empty() && (name == wanted || name + ".exe" == wanted)) return true;
    }
    return false;
}

// The switches of "start" that take the next word as their value.
constexpr std::string_view switches_with_value[] = {"/node", "/affinity"};

// The program a "start" command runs: past its title (the first quoted word) and
// its switches, in any order. /D takes a folder, in the same word or the next,
// which the program is then looked up in.
const word* started_program(const std::vector<word>& words, std::optional<std::string>& folder) {
    bool titled = false;
    for (std::size_t at = 1; at < words.size(); ++at) {
        if (words[at].quoted && !titled) {
            titled = true;
            continue;
        }
        const std::string_view option = words[at].text;
        if (words[at].quoted || !option.starts_with('/')) return &words[at];
        if (option.size() >= 2 && ascii_lower(option[1]) == 'd') {
            std::string_view given = option.substr(2);
            if (given.empty() && at + 1 < words.size()) given = words[++at].text;
            folder = resolved(folder, given);
        }
        for (const std::string_view with_value : switches_with_value)
            if (equal_folded(option, with_value)) ++at;
    }
    return nullptr;
}

// "cd.." and "cd\x" are cd with their folder joined on.
std::vector<word> split_joined_cd(std::vector<word> words) {
    const std::string first = words.front().text;
    for (const std::string_view name : {"chdir", "cd"})
        if (first.size() > name.size() && equal_folded(std::string_view(first).substr(0, name.size()), name) &&
            (first[name.size()] == '.' || is_separator(first[name.size()]))) {
            words.front().text = name;
            words.insert(words.begin() + 1, word{first.substr(name.size())});
            break;
        }
    return words;
}

bool is_letter(char c) { return ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z'; }

// The drive letter a path names (lower case), or nothing.
std::optional<char> drive_of(std::string_view path) {
    if (path.size() < 2 || path[1] != ':' || !is_letter(path[0])) return std::nullopt;
    return ascii_lower(path[0]);
}

// "D:" or "%~d0" (the tool's drive) alone: a drive, not a folder on it.
std::optional<char> drive_alone(std::string_view named, char tool_drive) {
    if (equal_folded<char>(named, "%~d0")) return tool_drive;
    return named.size() == 2 ? drive_of(named) : std::nullopt;
}

constexpr char unknown_drive = '?';

// Where cmd stands while it runs the file. Each drive has a folder of its own: "cd
// D:\x" without /d sets D:'s, and moves only where D: is the current drive; a line
// "D:" goes to D:'s folder, unknown unless the file set it. A folder without a
// letter (".\x" from the tool's, "\x" its drive's root) lies on the tool's drive.
struct batch_place {
    char tool_drive;  // in lower case, or unknown_drive
    char drive = tool_drive;
    std::optional<std::string> folder = ".";
    std::array<std::optional<std::string>, 26> other_drives_folders{};  // a to z

    std::optional<std::string>& folder_of(char letter) { return other_drives_folders[static_cast<std::size_t>(letter - 'a')]; }

    void go_to_drive(char letter) {
        if (drive == letter) return;
        if (drive != unknown_drive) folder_of(drive) = folder;
        folder = letter == unknown_drive ? std::nullopt : folder_of(letter);
        drive = letter;
    }

    // The drive a folder lies on: a share's is unknown.
    char drive_of_folder(const std::string& known) const {
        return known.starts_with("\\\\") ? unknown_drive : drive_of(known).value_or(tool_drive);
    }

    // A folder named by a variable may lie on any drive, and each drive's folder
    // after it is unknown too.
    void lose_track() {
        drive = unknown_drive;
        folder = std::nullopt;
        other_drives_folders = {};
    }

    // A name that resolves to nothing: a variable's loses every drive's folder,
    // "D:x" D:'s (and the current one where cd /d goes there), any other the
    // current folder.
    void lose(std::string_view named, bool changes_drive) {
        if (named.find('%') != std::string_view::npos) return lose_track();
        if (const std::optional<char> letter = drive_of(named)) {
            if (changes_drive) go_to_drive(*letter);
            if (*letter != drive) return void(folder_of(*letter) = std::nullopt);
        }
        folder = std::nullopt;
    }

    // cd /d and pushd: the drive and its folder.
    void move_to(std::string_view named) {
        const std::optional<std::string> target = resolved(base_for(named), named);
        if (!target) return lose(named, true);
        go_to_drive(drive_of_folder(*target));
        folder = target;
    }

    // cd without /d: the current drive's folder, or another drive's kept for a
    // later change to that drive.
    void change_folder(std::string_view named) {
        const std::optional<std::string> target = resolved(base_for(named), named);
        if (!target) return lose(named, false);
        const char target_drive = drive_of_folder(*target);
        if (target_drive == drive) folder = target;
        else if (target_drive != unknown_drive) folder_of(target_drive) = target;
    }

    // What a name is resolved against: the current folder, but for "\x" the current
    // drive's root, known by its letter even where the folder is not.
    std::optional<std::string> base_for(std::string_view named) const {
        const bool from_root = !named.empty() && is_separator(named[0]) && !(named.size() > 1 && is_separator(named[1]));
        if (!from_root) return folder;
        if (drive == unknown_drive) return std::nullopt;
        return std::string(1, static_cast<char>(drive - 'a' + 'A')) + ":";
    }
};

}  // namespace

std::optional<std::string> server_folder_in_batch(std::string_view batch_file, std::string_view watched_name,
                                                  char tool_drive) {
    const std::string text = batch_file_text(batch_file);
    tool_drive = is_letter(tool_drive) ? ascii_lower(tool_drive) : unknown_drive;
    batch_place place{tool_drive};
    struct pushed_place {
        std::optional<std::string> folder;
        char drive;
    };
    std::vector<pushed_place> pushed;  // popd goes back to the folder and its drive; other drives keep theirs
    for (const std::string_view line : batch_command_lines(text)) {
        for (std::string_view command : batch_commands(line)) {
            while (!command.empty() && (command.front() == ' ' || command.front() == '\t' || command.front() == '@'))
                command.remove_prefix(1);
            if (command.starts_with(':')) break;  // a label
            if (!whole_characters(command)) return std::nullopt;
            std::vector<word> words = words_of(command);
            if (words.empty()) continue;
            if (const auto drive = words.size() == 1 ? drive_alone(words.front().text, tool_drive) : std::nullopt) {
                place.go_to_drive(*drive);
                continue;
            }
            words = split_joined_cd(std::move(words));
            const std::string& program = words.front().text;
            if (equal_folded<char>(program, "popd")) {
                if (pushed.empty()) continue;
                place.go_to_drive(pushed.back().drive);
                place.folder = pushed.back().folder;
                pushed.pop_back();
                continue;
            }
            const bool pushd = equal_folded<char>(program, "pushd");
            if (pushd || equal_folded<char>(program, "cd") || equal_folded<char>(program, "chdir")) {
                std::size_t first = 1;
                const bool with_drive = pushd || (first < words.size() && equal_folded<char>(words[first].text, "/d"));
                if (!pushd && with_drive) ++first;
                if (first == words.size()) continue;  // no folder: cd prints the current one
                std::string folder = words[first].text;
                for (std::size_t more = first + 1; more < words.size(); ++more) folder += " " + words[more].text;
                if (!pushd && folder.size() > 1 && is_separator(folder[0]) && is_separator(folder[1]))
                    continue;  // cmd cannot stand in a share: only pushd maps one
                if (pushd) pushed.push_back({place.folder, place.drive});
                if (const std::optional<char> drive = drive_alone(folder, tool_drive)) {
                    if (with_drive) place.go_to_drive(*drive);  // "cd D:" only prints D:'s folder
                } else if (with_drive) {
                    place.move_to(folder);
                } else {
                    place.change_folder(folder);
                }
                continue;
            }
            std::optional<std::string> look_in = place.folder;
            const word* started = &words.front();
            if (equal_folded<char>(program, "start")) started = started_program(words, look_in);
            if (!started || !is_server_program(started->text, watched_name)) continue;
            const std::optional<std::string> file = resolved(look_in, started->text);
            if (!file) return std::nullopt;
            return server_root_of(folder_part(*file));
        }
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view binaries_below_root = "ConanSandbox\\Binaries\\Win64";

template <class Unit>
std::basic_string<Unit> root_of(std::basic_string_view<Unit> folder) {
    while (!folder.empty() && !is_drive_root(folder) && separator_at(folder, folder.size() - 1))
        folder.remove_suffix(1);
    const std::size_t tail = binaries_below_root.size() + 1;
    if (folder.size() <= tail || !separator_at(folder, folder.size() - tail)) return std::basic_string<Unit>(folder);
    const auto end = folder.substr(folder.size() - binaries_below_root.size());
    const bool below = std::equal(end.begin(), end.end(), binaries_below_root.begin(), [](Unit x, char y) {
        return is_separator(x) ? is_separator(y) : ascii_lower(x) == ascii_lower(static_cast<Unit>(y));
    });
    return below ? folder_before(folder, folder.size() - tail) : std::basic_string<Unit>(folder);
}

}  // namespace

std::string server_root_of(std::string_view folder) { return root_of(folder); }
std::wstring server_root_of(std::wstring_view folder) { return root_of(folder); }

namespace {

std::wstring_view without_closing_separators(std::wstring_view folder) {
    while (!folder.empty() && is_separator(folder.back())) folder.remove_suffix(1);
    return folder;
}

bool same_path_folded(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return is_separator(x) ? is_separator(y) : ascii_lower(x) == ascii_lower(y);
           });
}

}  // namespace

bool lies_in_folder(std::wstring_view file, std::wstring_view folder) {
    folder = without_closing_separators(folder);
    return !folder.empty() && file.size() > folder.size() + 1 && is_separator(file[folder.size()]) &&
           same_path_folded(file.substr(0, folder.size()), folder);
}

bool same_folder(std::wstring_view a, std::wstring_view b) {
    return same_path_folded(without_closing_separators(a), without_closing_separators(b));
}

std::optional<std::string> known_user_dir(std::string_view batch_or_command_line) {
    std::string user_dir = user_dir_of(batch_or_command_line);
    if (user_dir.find('%') != std::string::npos) return std::nullopt;
    return user_dir;
}

server_owner owner_of(const slot_server& wanted, const process_facts& process) {
    if (process.in_last_restart) return server_owner::slot;
    if (!wanted.known() || !process.executable) return server_owner::cannot_tell;
    const bool same_identity =
        wanted.folder_identity && process.root_identity && *wanted.folder_identity == *process.root_identity;
    if (!same_identity && !lies_in_folder(*process.executable, *wanted.folder)) return server_owner::other;
    if (!process.user_dir) return server_owner::cannot_tell;
    return to_lower_case(*process.user_dir) == to_lower_case(*wanted.user_dir) ? server_owner::slot
                                                                                 : server_owner::other;
}

bool same_server(const slot_server& a, const slot_server& b) {
    return a.known() && b.known() &&
           same_folder(*a.folder, *b.folder) &&
           to_lower_case(*a.user_dir) == to_lower_case(*b.user_dir);
}

slot_look look_at(std::span<const judged_process> processes, bool server_known, bool own_just_ended,
                  std::span<const unsigned long> set_aside_before) {
    slot_look look;
    for (const judged_process& process : processes)
        if (process.owner == server_owner::slot) look.own.push_back(process.id);
    const bool beside_own = server_known && (!look.own.empty() || own_just_ended);
    for (const judged_process& process : processes) {
        if (process.owner != server_owner::cannot_tell ||
            std::ranges::find(set_aside_before, process.id) != set_aside_before.end())
            continue;
        if (beside_own && process.unreadable) {
            look.set_aside.push_back(process.id);
            continue;
        }
        look.cannot_tell = true;
        if (!server_known) look.own.push_back(process.id);
    }
    return look;
}
