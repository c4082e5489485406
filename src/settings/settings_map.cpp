#include "settings/settings_map.h"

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
        for (const mode_word& word : mode_words)
            if (window_text == word.in_window) return std::string(word.in_file);
        return std::nullopt;
    }
    if (row.carried == carried_as::utf8) return encode_server_name(window_text);
    if (utf8_file) return utf8_from_window_text(window_text);
    return std::string(window_text);
}
