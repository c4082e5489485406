/*
 * Works out where to send a slot's server A2S_INFO. The port comes from the batch file's switch,
 * else the Steam端口 setting's loaded value, else the default. The address comes from a usable
 * -MULTIHOME=.
 */
#include "health/query_target.h"

#include <algorithm>

#include "settings/launch_switches.h"

namespace {

constexpr int default_query_port = 27015;
constexpr std::string_view local_address = "127.0.0.1", every_address = "0.0.0.0";

// A number of decimal digits, nothing else, up to `most`.
std::optional<int> number_in(std::string_view text, int most) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value from overflowing: "256" against 255 fails at its
        // last digit.
        if (value > most) return std::nullopt;
    }
    return value;
}

std::optional<int> port_in(std::string_view text) {
    const std::optional<int> port = number_in(text, 65535);
    // Zero is refused as a port.
    return port && *port >= 1 ? port : std::nullopt;
}

bool is_ipv4_address(std::string_view text) {
    int parts = 0;
    for (std::size_t at = 0; at <= text.size(); ++parts) {
        const std::size_t end = std::min(text.find('.', at), text.size());
        const std::string_view number = text.substr(at, end - at);
        if (!number_in(number, 255) || (number.size() > 1 && number.front() == '0')) return false;
        at = end + 1;
    }
    return parts == 4;
}

const setting& query_port_row() {
    return *std::ranges::find(settings_map, control::Steam端口, &setting::source);
}

}  // namespace

std::optional<query_target> query_target_of(std::string_view batch_file, const file_lookup& bytes_of,
                                            const std::optional<server_path>& saved_folder) {
    query_target target{std::string(local_address), default_query_port};
    const setting& row = query_port_row();
    const std::optional<std::string> text = [&]() -> std::optional<std::string> {
        if (const auto given = find_launch_switch(batch_file, row.launch_switch)) return given->value;
        if (!saved_folder) return std::nullopt;
        return loaded_text(row, bytes_of, saved_folder);
    }();
    if (!text) return std::nullopt;
    // An empty value, from the switch or from the layers, keeps 27015.
    if (!text->empty()) {
        const std::optional<int> port = port_in(*text);
        if (!port) return std::nullopt;
        target.port = *port;
    }
    if (const auto home = find_launch_switch(batch_file, "-MULTIHOME=");
        home && is_ipv4_address(home->value) && home->value != every_address)
        target.address = home->value;
    return target;
}
