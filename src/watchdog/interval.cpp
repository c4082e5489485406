/*
 * Turns an interval typed into a list, possibly in full-width characters, into timer milliseconds.
 * It maps full-width forms to ASCII, keeps the leading number, parses it with strtof and scales by
 * 1000.
 */
#include "watchdog/interval.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// One double-byte pair, as first and second byte, and the ASCII character it stands for.
struct full_width_form {
    unsigned char first, second;
    char ascii;
};
// Besides 0xA3 0xA1..0xFE, the full-width ASCII block.
constexpr std::array other_full_width_forms{
    full_width_form{0xA1, 0xA1, ' '}, full_width_form{0xA1, 0xAB, '~'},
    full_width_form{0xA1, 0xEE, '*'}, full_width_form{0xA1, 0xEF, '*'},
};

std::string full_width_as_ascii(std::string_view text) {
    std::string ascii;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(text[i]);
        if (first < 0x80) {
            ascii += text[i];
            continue;
        }
        // Only a pair is looked at after a byte of 0x80 or more, so a trailing lead byte has no
        // partner.
        if (i + 1 == text.size()) break;  // a lone lead byte at the end is dropped
        const auto second = static_cast<unsigned char>(text[++i]);
        char replacement = 0;
        // 0xA3 0xB1 becomes 0x31, the digit 1.
        if (first == 0xA3 && second >= 0xA1 && second <= 0xFE) replacement = static_cast<char>(second - 0x80);
        for (const full_width_form& form : other_full_width_forms)
            if (form.first == first && form.second == second) replacement = form.ascii;
        if (replacement)
            ascii += replacement;
        else
            ascii += {static_cast<char>(first), static_cast<char>(second)};
    }
    return ascii;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number's leading part, rewritten for strtof: exponent letter "e".
std::string number_part(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) return {};
    std::string number;
    // A plus sign is dropped, since strtof needs none.
    if (text[at] == '+' || text[at] == '-') {
        if (text[at] == '-') number += '-';
        ++at;
    }
    bool digits = false, point = false;
    // Only the first point is taken: "1.2.3" gives "1.2".
    for (; at < text.size(); ++at) {
        if (is_digit(text[at]))
            digits = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            break;
        number += text[at];
    }
    // A point with no digit, as ".", yields an empty string, which text_to_number reads as 0.
    if (!digits) return {};
    // "1d3" becomes "1e3". An exponent letter without digits, as in "5e", is left off, giving "5".
    if (at < text.size() && std::string_view("eEdD").find(text[at]) != std::string_view::npos) {
        std::size_t exponent = at + 1;
        std::string part = "e";
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) part += text[exponent++];
        const std::size_t digits_from = exponent;
        while (exponent < text.size() && is_digit(text[exponent])) part += text[exponent++];
        if (exponent > digits_from) number += part;
    }
    return number;
}

// x * 1000 truncated toward zero, as 64 bits; out of range gives -2^63.
std::int64_t milliseconds_of(std::string_view text) {
    const double y = static_cast<double>(text_to_number(text)) * 1000.0;
    // The negated test also rejects NaN and infinity, which strtof gives beyond the float range.
    // 2^63 is exact as a double.
    if (!(y > -9223372036854775808.0 && y < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(y);
}

}  // namespace

float text_to_number(std::string_view text) {
    // strtof rounds to the nearest float and gives infinity beyond the float range;
    // the tool never sets a locale, so its decimal point is ".".
    const std::string number = number_part(full_width_as_ascii(text));
    return number.empty() ? 0.0f : std::strtof(number.c_str(), nullptr);
}

std::int32_t interval_to_period(std::string_view text) {
    // Keeps the low 32 bits: "-1" gives -1000 both ways, and an out-of-range value's -2^63 gives
    // 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(milliseconds_of(text))));
}

std::optional<std::int32_t> usable_period(std::string_view text) {
    const std::int64_t milliseconds = milliseconds_of(text);
    // "0.0005" truncates to 0 ms and is refused, as are negatives.
    if (milliseconds <= 0 || milliseconds > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(milliseconds);
}
