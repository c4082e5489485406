/*
 * Names a server's exit code for the log by a linear search of exit_code_names, printing the code
 * as 0x and eight upper-case hex digits, with the name in parentheses when listed.
 */
#include "watchdog/exit_codes.h"

#include <cstdio>

std::optional<std::string_view> exit_code_text(std::uint32_t code) {
    for (const exit_code_name& name : exit_code_names)
        if (name.code == code) return name.text;
    return std::nullopt;
}

std::string exit_code_line(std::string_view process_word, std::uint32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    std::string line = std::string(process_word) + "服务端退出代码: " + hex;
    if (const auto text = exit_code_text(code)) line += " (" + std::string(*text) + ")";
    return line + " ";
}
