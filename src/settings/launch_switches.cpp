#include "settings/launch_switches.h"

#include <algorithm>
#include <cctype>

#include "base/ascii_case.h"
#include "base/text_encodings.h"
#include "settings/settings_map.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return is_blank(c) || c == '"'; }
// "set ARGS=-Port=7777" puts a switch right after an equals sign.
bool may_precede_switch(char c) { return ends_value(c) || c == '='; }

std::optional<launch_switch_use> find_in_line(std::string_view line, std::string_view name) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (at > 0 && !may_precede_switch(line[at - 1])) continue;
        if (!starts_with_folded(line.substr(at), name)) continue;
        std::size_t begin = at + name.size(), end = begin;
        const bool quoted = begin < line.size() && line[begin] == '"';
        // "-userdir=D:\A B": the quotes that open right before the switch hold its blank too.
        const bool inside_quotes = at > 0 && line[at - 1] == '"' &&
                                   std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at), '"') % 2 == 1;
        if (quoted || inside_quotes) {
            end = line.find('"', quoted ? ++begin : begin);
            if (end == std::string_view::npos) end = line.size();
        } else {
            while (end < line.size() && !ends_value(line[end])) ++end;
        }
        const std::size_t written_end = quoted && end < line.size() ? end + 1 : end;
        return launch_switch_use{std::string(line.substr(begin, end - begin)),
                                 std::string(line.substr(at, written_end - at))};
    }
    return std::nullopt;
}

// The line past its leading blanks and "@"s.
std::string_view command_start(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && (is_blank(line[at]) || line[at] == '@')) ++at;
    return line.substr(at);
}

// Whether the command's first word is the builtin named (cmd also ends it at the
// characters that may follow "echo": "echo." prints an empty line).
bool runs_builtin(std::string_view command, std::string_view builtin) {
    const std::string_view rest = command_start(command);
    if (!starts_with_folded(rest, builtin)) return false;
    return rest.size() == builtin.size() || std::string_view(" \t.:;,(/=+[]").find(rest[builtin.size()]) != std::string_view::npos;
}

// The builtins whose words are shown or passed over, never handed to a program
// (a remark may follow a command after &).
constexpr std::string_view builtins_without_switches[] = {"echo", "title", "rem"};

bool passes_no_switch(std::string_view command) {
    return std::ranges::any_of(builtins_without_switches,
                               [&](std::string_view builtin) { return runs_builtin(command, builtin); });
}

bool is_remark(std::string_view line) {
    const std::string_view rest = command_start(line);
    return rest.starts_with("::") || (starts_with_folded(rest, "rem") && (rest.size() == 3 || is_blank(rest[3])));
}

// "chcp", blanks, and the code page 65001 as a whole number.
bool is_chcp_65001(std::string_view command) {
    if (!starts_with_folded(command, "chcp") || command.size() < 5 || !is_blank(command[4])) return false;
    command.remove_prefix(4);
    while (!command.empty() && is_blank(command.front())) command.remove_prefix(1);
    return command.starts_with("65001") && (command.size() == 5 || !std::isdigit(static_cast<unsigned char>(command[5])));
}

// A "chcp 65001" command: cmd reads the file as UTF-8 from there on; an echo's
// text changes nothing. The line is still raw bytes, code page 936 or UTF-8, so
// it is split at & and | outside quotes byte by byte: no character of either
// holds a quote or an & (a code page 936 one may end in a bar, which at worst
// splits an echo's text).
bool switches_to_utf8(std::string_view line) {
    bool in_quotes = false;
    for (std::size_t begin = 0, at = 0; at <= line.size(); ++at) {
        if (at < line.size() && line[at] == '"') in_quotes = !in_quotes;
        if (at < line.size() && (in_quotes || (line[at] != '&' && line[at] != '|'))) continue;
        if (is_chcp_65001(command_start(line.substr(begin, at - begin)))) return true;
        begin = at + 1;
    }
    return false;
}

// Each character made code page 936 text on its own; one the code page lacks
// becomes "%", so that a word holding it names nothing the tool can resolve.
std::string code_page_936_of(std::u16string_view characters) {
    std::string text;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const bool pair = characters[at] >= 0xD800 && characters[at] <= 0xDBFF && at + 1 < characters.size();
        const std::u16string_view character = characters.substr(at, pair ? 2 : 1);
        at += pair ? 1 : 0;
        const std::string bytes = from_utf16(character, code_page::window);
        text += to_utf16(bytes, code_page::window) == character ? bytes : "%";
    }
    return text;
}

}  // namespace

std::string batch_file_text(std::string_view batch_file) {
    constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
    std::string marked;
    if (batch_file.starts_with(utf8_mark)) {
        batch_file.remove_prefix(utf8_mark.size());
        marked = "?";
    }
    const std::u16string characters = to_utf16(batch_file, code_page::utf8);
    bool utf8 = false;
    const std::string as_cmd_reads = marked + std::string(batch_file);  // after a mark the first command is no chcp
    for (const std::string_view line : batch_command_lines(as_cmd_reads)) utf8 = utf8 || switches_to_utf8(line);
    if (!utf8 || from_utf16(characters, code_page::utf8) != batch_file) return marked + std::string(batch_file);
    return marked + code_page_936_of(characters);
}

std::vector<std::string_view> batch_command_lines(std::string_view batch_file) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < batch_file.size();) {
        std::size_t end = batch_file.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = batch_file.size();
        const std::string_view line = batch_file.substr(at, end - at);
        at = end + 1;
        if (!is_remark(line)) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string_view> batch_commands(std::string_view line) {
    std::vector<std::string_view> commands;
    bool in_quotes = false;
    std::size_t begin = 0;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        if (at + 1 < line.size() && leads_double_byte(line[at])) {
            ++at;
            continue;
        }
        if (at < line.size() && line[at] == '"') in_quotes = !in_quotes;
        if (at == line.size() || (!in_quotes && (line[at] == '&' || line[at] == '|'))) {
            commands.push_back(line.substr(begin, at - begin));
            begin = at + 1;
        }
    }
    return commands;
}

std::optional<launch_switch_use> find_launch_switch(std::string_view batch_file, std::string_view name) {
    const std::string text = batch_file_text(batch_file);
    for (const std::string_view line : batch_command_lines(text))
        for (const std::string_view command : batch_commands(line))
            if (!passes_no_switch(command))
                if (auto found = find_in_line(command, name)) return found;
    return std::nullopt;
}

std::string user_dir_of(std::string_view batch_file) {
    const auto found = find_launch_switch(batch_file, "-userdir=");
    return found ? found->value : std::string();
}

std::string overriding_switches(std::string_view batch_file, std::span<const std::string> texts) {
    std::string lines;
    if (const auto user_dir = find_launch_switch(batch_file, "-userdir="); user_dir && user_dir->value.find('%') != std::string::npos)
        lines += "\n" + user_dir->as_written;
    for (std::size_t row = 0; row < settings_map.size(); ++row) {
        if (settings_map[row].launch_switch.empty()) continue;
        const auto found = find_launch_switch(batch_file, settings_map[row].launch_switch);
        if (found && found->value != texts[row]) lines += "\n" + found->as_written;
    }
    return lines;
}
