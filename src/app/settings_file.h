// The tool's own settings file, ConanDeploy.ini beside it: what the switches do,
// for an operator who only double-clicks. Sections and key=value lines; a line
// whose first character (blanks aside) is ';' or '#' (or its full-width form) is
// a remark, and a remark after a value is refused (it would become part of a
// name); blank lines are allowed; sections and keys in any letter case; a value
// may stand in double quotes. Read once at start-up; the tool never writes it, but for the sample
// where none exists.
//
//   [ConanDeploy]   the tool-wide choices (start_choices.h's option table)
//   [Slot1] ...     Process, Interval (seconds), Restart (HH:MM[,HH:MM...]) and
//                   Watch (yes/no, no without it): the row is filled with the
//                   process and the interval whatever Watch says; Watch=yes starts
//                   the slot as /watchN does.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "app/start_choices.h"

inline constexpr std::string_view settings_file_name = "ConanDeploy.ini";
inline constexpr std::string_view edit_settings_file_item = "编辑设置文件 ConanDeploy.ini";  // the system menu's

// The file's text, whatever Notepad saved it as: UTF-8 with or without its mark,
// UTF-16 with its mark or without (either byte order), or else code page 936 (bytes that
// are no valid UTF-8).
std::wstring settings_file_text(std::string_view bytes);

// A line that cannot be used: its number (from 1), the line as written, trimmed,
// and why, as "(10到1440分钟)".
struct settings_file_refusal {
    int line = 0;
    std::wstring text;
    std::string reason;
};

// The choices the file gives, each with its line as origin; or the first line that
// cannot be used: an unknown section or key, a key before any section, a line
// that is neither, a key given twice (the second), a value out of its range. A
// choice whose need is not met is left to first_unmet_need, once the command
// line is merged.
std::variant<start_choices, settings_file_refusal> read_settings_file(std::wstring_view text);

// "设置文件ConanDeploy.ini第12行无效: UpdateCheck=5 (10到1440分钟)", in the window's
// code page: the line as the box shows it.
std::string settings_file_refusal_message(int line, std::string_view text_in_window_code_page,
                                          std::string_view reason);
