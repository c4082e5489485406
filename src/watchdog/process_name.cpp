/*
 * Compares process names in code page 936 bytes, folding only ASCII letters. Each lead byte's
 * second byte is skipped, since it may look like a letter.
 */
#include "watchdog/process_name.h"

#include "base/ascii_case.h"

std::string to_lower_case(std::string_view text) {
    std::string lowered(text);
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const auto byte = static_cast<unsigned char>(lowered[i]);
        if (byte >= 0x80)
            ++i;  // a double-byte character: its second byte is no letter
        else
            lowered[i] = ascii_lower(lowered[i]);
    }
    return lowered;
}

bool process_name_matches(std::string_view entry_name, std::string_view wanted, bool case_sensitive) {
    // Only the entry name is cut to entry_name_limit bytes; wanted is compared whole.
    entry_name = entry_name.substr(0, entry_name_limit);
    if (case_sensitive) return entry_name == wanted;
    return to_lower_case(entry_name) == to_lower_case(wanted);
}
