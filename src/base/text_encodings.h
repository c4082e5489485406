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

// Code page 936: a byte of 0x81 or above leads a double-byte character, whose
// second byte (0x40 to 0xFE but 0x7F) may look like a backslash, a bar or a letter. Walks
// over the window's text step over it.
inline bool leads_double_byte(char c) { return static_cast<unsigned char>(c) >= 0x81; }

// Between the window's code page and UTF-8, through UTF-16.
std::string window_text_from_utf8(std::string_view utf8_bytes);
std::string utf8_from_window_text(std::string_view window_text);
