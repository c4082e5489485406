// The switches on the server's command line, read from the batch file that starts
// it: they override every configuration file, and -userdir= moves the Saved folder.
//
// The batch file is code page 936 text, like the window's, or UTF-8 after "chcp
// 65001" (see batch_file_text); switches are read from its text. Lines whose
// first word is "rem" (any letter case, after blanks and "@") and lines that
// start with "::" are remarks, and the text of an echo, a title or a rem after
// & passes nothing to the server. A switch's name (ASCII letters in any case) stands at the start of a
// line or after a blank, a tab, a quote or an equals sign (set ARGS=-Port=7777),
// so "-QueryPort=" is never taken for "-Port="; its value runs to the next blank,
// tab, quote or line end, and a value that starts with a quote, or a switch
// right after the quote that opens its argument ("-userdir=D:\A B"), runs to the
// next quote, without the quotes.
// Of repeated switches the first counts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct launch_switch_use {
    std::string value;
    std::string as_written;  // the switch and its value as they stand in the file
};

// The batch file as cmd reads it, as code page 936 text. cmd reads a batch file's
// lines in the console's code page; after "chcp 65001" that is UTF-8, so a file
// that says so (and is UTF-8 throughout) is converted, each character code page
// 936 lacks made "%" (a word holding it names nothing the tool can resolve). A
// UTF-8 byte-order mark is no character to cmd: the first command, which begins
// with it, runs nothing, and here it begins with "?".
std::string batch_file_text(std::string_view batch_file);

// The batch file's lines, remarks left out.
std::vector<std::string_view> batch_command_lines(std::string_view batch_file);

// A line's commands: cmd runs the parts between &, &&, || and | outside quotes one
// after another (a pipe's too, for what they name). Code page 936 text: a
// double-byte character's second byte is never taken for a bar.
std::vector<std::string_view> batch_commands(std::string_view line);

std::optional<launch_switch_use> find_launch_switch(std::string_view batch_file, std::string_view name);

// The value of -userdir=, or the empty text.
std::string user_dir_of(std::string_view batch_file);

// The switches that make the window's settings not what the server uses, each on
// a line of its own as written: a -userdir= that holds a % (the tool cannot tell
// which Saved folder the server reads), then the switches of the settings map
// that give the server another value than the control's text (one text for each
// row of the map, in its order), in the map's order; empty when none does.
std::string overriding_switches(std::string_view batch_file, std::span<const std::string> texts);
