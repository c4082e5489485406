/*
 * Converts a server name between the UTF-8 bytes that files hold and the window's text.
 */
#include "settings/server_name.h"

#include "base/text_encodings.h"

std::string decode_server_name(std::string_view utf8_bytes) { return window_text_from_utf8(utf8_bytes); }

std::string encode_server_name(std::string_view window_text) { return utf8_from_window_text(window_text); }
