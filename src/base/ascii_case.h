// ASCII letter case, the only case the tool folds: INI section and key names,
// switches on a command line or in a batch file, process names. In code page 936
// text the second byte of a double-byte character can be an ASCII letter's code;
// whoever walks such text steps over it first.
#pragma once

#include <string_view>

template <class Unit>
constexpr Unit ascii_lower(Unit unit) {
    return unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit - 'A' + 'a') : unit;
}

// Whether the text begins with the start, ASCII letter case folded on both.
template <class Unit>
constexpr bool starts_with_folded(std::basic_string_view<Unit> text, std::basic_string_view<Unit> start) {
    if (text.size() < start.size()) return false;
    for (std::size_t at = 0; at < start.size(); ++at)
        if (ascii_lower(text[at]) != ascii_lower(start[at])) return false;
    return true;
}
inline bool starts_with_folded(std::string_view text, std::string_view start) { return starts_with_folded<char>(text, start); }
inline bool starts_with_folded(std::wstring_view text, std::wstring_view start) {
    return starts_with_folded<wchar_t>(text, start);
}
