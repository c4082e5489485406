// Conversions between the three encodings the tool meets: code page 936, the
// window's text; UTF-8, the server name's file form and the values of files with
// a byte-order mark; and UTF-16, the form of the Win32 calls and of UTF-16 files.
// Windows does them with its own conversion calls; elsewhere (the native tests)
// iconv stands in.
//
// Neither direction fails. Bytes that are no character of their code page become
// U+FFFD; characters the code page cannot hold become '?'.
#pragma once

#include <string>
#include <string_view>

enum class code_page : unsigned { window = 936, utf8 = 65001 };

std::u16string to_utf16(std::string_view bytes, code_page from);
std::string from_utf16(std::u16string_view units, code_page to);

// Between the window's code page and UTF-8, through UTF-16.
std::string window_text_from_utf8(std::string_view utf8_bytes);
std::string utf8_from_window_text(std::string_view window_text);
