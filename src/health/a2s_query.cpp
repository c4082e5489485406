/*
 * Builds A2S_INFO requests and sorts one received datagram into info, challenge, split or
 * unusable. next_a2s_step then turns that sort into the worker's next move: resend with the
 * challenge, keep waiting, or stop.
 */
#include "health/a2s_query.h"

namespace {

constexpr std::string_view whole_packet("\xFF\xFF\xFF\xFF", 4);
constexpr std::string_view split_packet("\xFE\xFF\xFF\xFF", 4);
constexpr std::string_view info_request("\x54" "Source Engine Query\0", 21);
constexpr char challenge_type = 0x41, info_type = 0x49;
constexpr std::size_t challenge_size = 4;
constexpr std::size_t texts_in_info = 4;  // name, map, folder, game
constexpr std::size_t numbers_in_info = 5;  // app id (two bytes), players, max players, bots

int byte_at(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// body: what follows the type byte.
std::optional<a2s_info> read_info(std::string_view body) {
    if (body.empty()) return std::nullopt;
    // The protocol byte is skipped without being checked.
    body.remove_prefix(1);  // protocol
    a2s_info info;
    for (std::size_t i = 0; i < texts_in_info; ++i) {
        const auto end = body.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        // Only the first text, the name, is kept; map, folder and game are just stepped over.
        if (i == 0) info.name = std::string(body.substr(0, end));
        body.remove_prefix(end + 1);
    }
    // Five bytes must follow: the app id takes offsets 0 and 1, so players, max players and bots
    // sit at 2, 3 and 4.
    if (body.size() < numbers_in_info) return std::nullopt;
    info.players = byte_at(body, 2);
    info.max_players = byte_at(body, 3);
    info.bots = byte_at(body, 4);
    return info;
}

}  // namespace

std::string a2s_info_request(std::string_view challenge) {
    std::string request(whole_packet);
    request += info_request;
    request += challenge;
    return request;
}

a2s_answer read_a2s_answer(std::string_view datagram) {
    a2s_answer answer;
    if (datagram.starts_with(split_packet)) {
        answer.kind = a2s_kind::split;
        return answer;
    }
    // A bare four-byte header has no type byte, so it stays unusable.
    if (!datagram.starts_with(whole_packet) || datagram.size() == whole_packet.size()) return answer;
    const char type = datagram[whole_packet.size()];
    const std::string_view body = datagram.substr(whole_packet.size() + 1);
    // A challenge with fewer than four bytes also stays unusable.
    if (type == challenge_type && body.size() >= challenge_size) {
        answer.kind = a2s_kind::challenge;
        answer.challenge = std::string(body.substr(0, challenge_size));
    } else if (type == info_type) {
        if (const auto info = read_info(body)) {
            answer.kind = a2s_kind::info;
            answer.info = *info;
        }
    }
    return answer;
}

a2s_step next_a2s_step(const a2s_answer& answer, int requests_sent) {
    switch (answer.kind) {
    case a2s_kind::info: return {a2s_next::served, {}, answer.info};
    case a2s_kind::split: return {a2s_next::served, {}, std::nullopt};
    case a2s_kind::challenge:
        // With the limit of three, a challenge after the first or second request brings a resend;
        // after the third, no answer.
        if (requests_sent >= a2s_requests_at_most) return {a2s_next::no_answer, {}, {}};
        return {a2s_next::send, a2s_info_request(answer.challenge), {}};
    case a2s_kind::unusable: break;
    }
    return {a2s_next::wait_more, {}, {}};
}
