/*
 * Converts a setting's value between its file form and its window form according to the row's
 * carried kind. Mode rows swap True/False for PVP/PVE, utf8 rows use the server-name codec, and
 * text rows keep their bytes unless the file carries UTF-8.
 */
#include "settings/settings_map.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/text_encodings.h"
#include "settings/server_name.h"

namespace {

struct mode_word {
    std::string_view in_file, in_window;
};
constexpr std::array mode_words{mode_word{"True", "PVP"}, mode_word{"False", "PVE"}};

}  // namespace

std::string window_form(const setting& row, std::string_view file_value, bool utf8_file) {
    if (row.carried == carried_as::mode)
        for (const mode_word& word : mode_words)
            if (file_value == word.in_file) return std::string(word.in_window);
    if (row.carried == carried_as::utf8) return decode_server_name(file_value);
    // Files with a byte-order mark hold UTF-8 text in every value.
    if (utf8_file) return window_text_from_utf8(file_value);
    return std::string(file_value);
}

std::optional<std::string> file_form(const setting& row, std::string_view window_text, bool utf8_file) {
    if (row.carried == carried_as::mode) {
        // Typed, the word may come in any letter case and with blanks around it.
        const std::size_t first = window_text.find_first_not_of(" \t"), last = window_text.find_last_not_of(" \t");
        // For "  pvp\t", first is 2 and last is 4, giving "pvp", which becomes "True"; text made
        // only of blanks gives an empty word that matches nothing.
        const std::string_view word_typed =
            first == std::string_view::npos ? std::string_view() : window_text.substr(first, last - first + 1);
        for (const mode_word& word : mode_words)
            if (std::ranges::equal(word_typed, word.in_window,
                                   [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }))
                return std::string(word.in_file);
        return std::nullopt;
    }
    if (row.carried == carried_as::utf8) return encode_server_name(window_text);
    if (utf8_file) return utf8_from_window_text(window_text);
    return std::string(window_text);
}
