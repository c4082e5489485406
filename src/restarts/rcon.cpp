/*
 * Reads the RCON settings from two profile layers and a launch switch, builds the text of a
 * restart warning, and turns packets into bytes and back. rcon_bytes writes the size as the body's
 * length plus 10. take_rcon_packet reads that same size to find where a packet ends in a receive
 * buffer that the caller keeps and appends to between calls.
 */
#include "restarts/rcon.h"

#include "base/ascii_case.h"
#include "base/text_encodings.h"
#include "settings/launch_switches.h"
#include "settings/profile_text.h"

namespace {

constexpr std::string_view section = "RconPlugin";
// A size beyond this is taken for a stream that is no RCON: the server's packets
// are at most 4 KiB, the sum of its parts a little more.
constexpr std::int32_t largest_size = 1 << 16;
constexpr std::int32_t smallest_size = 10;  // id, type and the two zero bytes

// The saved layer is asked first, so any value it returns for the key hides the default layer's.
std::optional<std::string> highest(std::string_view default_game, std::string_view saved_game, std::string_view key) {
    if (auto value = read_profile_value(saved_game, section, key)) return value;
    return read_profile_value(default_game, section, key);
}

std::optional<int> port_of(std::string_view text) {
    // Empty text, signs and spaces are refused here, and at most five digits keeps std::stoi from
    // overflowing. For example, "99999" passes this test and fails the range check, while "070000"
    // is refused by its length.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int port = std::stoi(std::string(text));
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

bool is_enabled(std::string_view value) {
    std::string lower;
    for (char c : value) lower += ascii_lower(c);
    return lower == "1" || lower == "true";
}

void put_int32(std::string& bytes, std::int32_t value) {
    const auto unsigned_value = static_cast<std::uint32_t>(value);
    // The least significant byte comes first, so a size of 14 is written as the bytes 0E 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(unsigned_value >> shift & 0xFF);
}

std::int32_t int32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The bytes are read from last to first so that the byte at `at` ends up lowest, which undoes
    // put_int32. The caller must make sure that four bytes exist from `at`.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(value);
}

}  // namespace

rcon_settings rcon_settings_of(std::string_view default_game, std::string_view saved_game, std::string_view batch_file) {
    rcon_settings settings;
    settings.enabled = is_enabled(highest(default_game, saved_game, "RconEnabled").value_or(""));
    settings.password = highest(default_game, saved_game, "RconPassword").value_or("");
    if (const auto port = port_of(highest(default_game, saved_game, "RconPort").value_or(""))) settings.port = *port;
    // The switch is read after the profile, so a valid -RconPort= wins, while an invalid one
    // leaves the profile's port or the default.
    if (const auto given = find_launch_switch(batch_file, "-RconPort="))
        if (const auto port = port_of(given->value)) settings.port = *port;
    return settings;
}

std::string rcon_warning_text(int minutes, bool for_update) {
    const std::string n = std::to_string(minutes);
    return utf8_from_window_text(for_update ? "服务器将在" + n + "分钟后重启更新 / Server restart for an update in " + n + " min"
                                            : "服务器将在" + n + "分钟后重启 / Server restart in " + n + " min");
}

std::string rcon_bytes(const rcon_packet& packet) {
    std::string bytes;
    // The size counts the id, the type, the body and the two zero bytes, but not itself: a 4-byte
    // body gives 14, or 18 bytes in all.
    put_int32(bytes, static_cast<std::int32_t>(packet.body.size()) + smallest_size);
    put_int32(bytes, packet.id);
    put_int32(bytes, packet.type);
    bytes += packet.body;
    bytes += std::string(2, '\0');
    return bytes;
}

rcon_read take_rcon_packet(std::string& received, rcon_packet& packet) {
    if (received.size() < 4) return rcon_read::need_more;
    const std::int32_t size = int32_at(received, 0);
    // The size is checked before waiting for more bytes, so a stream that is no RCON fails at once
    // instead of waiting for bytes that never come.
    if (size < smallest_size || size > largest_size) return rcon_read::malformed;
    if (received.size() < 4 + static_cast<std::size_t>(size)) return rcon_read::need_more;
    packet.id = int32_at(received, 4);
    packet.type = int32_at(received, 8);
    // The body's length excludes the two zero bytes, since smallest_size counts them.
    std::string_view body(received.data() + 12, static_cast<std::size_t>(size) - smallest_size);
    // Any text after an embedded zero byte is dropped.
    if (const auto end = body.find('\0'); end != std::string_view::npos) body = body.substr(0, end);
    packet.body = std::string(body);
    // Only this packet is erased, so the bytes of a following packet stay at the front for the
    // next call.
    received.erase(0, 4 + static_cast<std::size_t>(size));
    return rcon_read::packet;
}
