/*
 * Converts between code page 936 text and Windows wide strings through UTF-16, relying on wchar_t
 * being 16 bits there.
 */
#include "base/wide_text_win32.h"

#include "base/text_encodings.h"

std::wstring widen(std::string_view text) {
    const std::u16string units = to_utf16(text, code_page::window);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view wide) {
    return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()),
                      code_page::window);
}
