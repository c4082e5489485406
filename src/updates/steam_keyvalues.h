// Valve's KeyValues text, as steamcmd prints an app's information and as an
// install's appmanifest_443030.acf holds its state: quoted keys, each followed by a
// quoted value or by a section in braces; inside quotes a backslash escapes the
// character after it (n and t stand for a line end and a tab); comments run from
// two slashes to the line's end. Keys are compared without regard to
// ASCII letter case, as Steam does. A function of text: an answer cut off, or
// anything that is no KeyValues, gives nothing rather than a guess.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct keyvalues {
    std::string key;
    std::optional<std::string> value;  // a value, or nothing for a section
    std::vector<keyvalues> children;   // a section's entries, in order

    // The entry at the path of keys below this one; null where there is none.
    const keyvalues* find(std::initializer_list<std::string_view> path) const;
};

// The section named so, from the first line that starts with its quoted name
// followed by its brace: steamcmd prints a banner, its settings (quoted too, as
// "@NoPromptForPassword" = "1") and lines that mention the app before the app's
// information. Nothing when that section is missing or cannot be read whole.
std::optional<keyvalues> read_section(std::string_view text, std::string_view name);
