/*
 * Both conversions go through UTF-16, with to_utf16 and from_utf16 doing each half.
 */
#include "base/text_encodings.h"

std::string window_text_from_utf8(std::string_view utf8_bytes) {
    return from_utf16(to_utf16(utf8_bytes, code_page::utf8), code_page::window);
}

std::string utf8_from_window_text(std::string_view window_text) {
    return from_utf16(to_utf16(window_text, code_page::window), code_page::utf8);
}
