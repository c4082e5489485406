/*
 * Tests the A2S query helpers. a2s_info_request builds the request bytes. read_a2s_answer sorts
 * one datagram into info, challenge, split or unusable, and for info it pulls out the name and the
 * player, maximum and bot counts. next_a2s_step takes an answer and the number of requests sent so
 * far and decides whether to send again, finish, wait for more or give up. The reply datagrams are
 * assembled from per-field strings, so each cut or broken case differs from a good reply in one
 * known place.
 */
#include "health/a2s_query.h"

#include <gtest/gtest.h>

namespace {

// The literals hold NUL bytes. A std::string built from a bare const char* would stop at the first
// one, so the size is given explicitly.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }
// Appends the terminator that each string field carries on the wire.
std::string with_nul(const std::string& text) { return text + '\0'; }

// 25 bytes: 4 of header, 1 of type, 19 of text and the closing NUL.
const std::string plain_request = bytes("\xFF\xFF\xFF\xFF\x54" "Source Engine Query\0", 25);
// A challenge that starts with a zero byte proves that the challenge is handled as raw bytes and
// not as a C string.
const std::string challenge_with_a_zero = bytes("\x00\xFF\x7F\x80", 4);

// The server's info as it sends it, field by field.
const std::string header = bytes("\xFF\xFF\xFF\xFF\x49", 5);
const std::string protocol = "\x11";
const std::string name = with_nul("My Conan Server");
const std::string map = with_nul("ConanSandbox");
const std::string folder = with_nul("ConanSandbox");
const std::string game = with_nul("Conan Exiles");
const std::string app_id = "\x44\xBA";  // 440900 keeps its low 16 bits
const std::string counts = bytes("\x0C\x28\x00", 3);  // 12 players of 40, no bots
const std::string trailing = bytes("dw\x00\x01", 4)  // dedicated, Windows, public, VAC
                             + with_nul("1.0.0.0")  // version
                             + "\xB1"  // extra data: the port, Steam id, keywords and game id follow
                             + "\x61\x1E" + bytes("\x01\x00\x00\x00\x00\x00\x90\x01", 8) + with_nul("pvp") +
                             bytes("\x44\xBA\x06\x00\x00\x00\x00\x00", 8);
// through_game is the prefix shared by most cut-off cases. whole_info adds the app ID, the counts
// and the optional trailing fields.
const std::string through_game = header + protocol + name + map + folder + game;
const std::string whole_info = through_game + app_id + counts + trailing;

// Fifteen UTF-8 bytes, which must come back byte for byte in the parsed name.
const std::string chinese_name = "\xE6\x88\x91\xE7\x9A\x84\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8";  // 我的服务器

// With no challenge the request is the plain one. With a challenge its bytes are appended
// unchanged, leading zero byte included.
TEST(A2sQuery, TheRequestCarriesTheChallengeBytesAsGiven) {
    EXPECT_EQ(a2s_info_request(), plain_request);
    EXPECT_EQ(a2s_info_request(challenge_with_a_zero), plain_request + challenge_with_a_zero);
}

// info is compared only when kind is info, and challenge only when kind is challenge. The other
// field's value is ignored.
struct read_case {
    const char* what;
    std::string datagram;
    a2s_kind kind;
    a2s_info info;          // checked for info
    std::string challenge;  // checked for challenge
};

// Counts are read as unsigned bytes: 0xC8 must give 200, not a negative number. Players are not
// reduced by bots, so 12 with 3 bots stays 12. A leading byte other than the four FF marks a split
// reply even when an intact reply follows it, and any reply cut before the bot count is unusable.
const read_case read_cases[] = {
    {"the whole reply", whole_info, a2s_kind::info, {"My Conan Server", 12, 40, 0}, ""},
    {"a reply that ends with the bots", through_game + app_id + counts, a2s_kind::info, {"My Conan Server", 12, 40, 0}, ""},
    {"any bytes after the bots are ignored", through_game + app_id + counts + "\xFF\xFE\x01", a2s_kind::info,
     {"My Conan Server", 12, 40, 0}, ""},
    {"the players keep the bots among them", through_game + app_id + "\x0C\x28\x03", a2s_kind::info,
     {"My Conan Server", 12, 40, 3}, ""},
    {"counts above 127 are not negative", through_game + app_id + bytes("\xC8\xFF\x00", 3), a2s_kind::info,
     {"My Conan Server", 200, 255, 0}, ""},
    {"a name in Chinese stays UTF-8", header + protocol + with_nul(chinese_name) + map + folder + game + app_id + counts,
     a2s_kind::info, {chinese_name, 12, 40, 0}, ""},
    {"an empty name", header + protocol + with_nul("") + map + folder + game + app_id + counts, a2s_kind::info,
     {"", 12, 40, 0}, ""},
    {"a challenge", bytes("\xFF\xFF\xFF\xFF\x41\x12\x34\x56\x78", 9), a2s_kind::challenge, {}, "\x12\x34\x56\x78"},
    {"a challenge holding a zero byte", bytes("\xFF\xFF\xFF\xFF\x41", 5) + challenge_with_a_zero, a2s_kind::challenge,
     {}, challenge_with_a_zero},
    {"a challenge cut short", bytes("\xFF\xFF\xFF\xFF\x41\x12\x34\x56", 8), a2s_kind::unusable, {}, ""},
    {"one part of a split reply", bytes("\xFE\xFF\xFF\xFF\x01\x00\x00\x00\x02\x00\xE0\x04", 12) + whole_info,
     a2s_kind::split, {}, ""},
    {"the old GoldSrc reply", bytes("\xFF\xFF\xFF\xFF\x6D", 5) + with_nul("127.0.0.1:27015"), a2s_kind::unusable, {}, ""},
    {"another type", bytes("\xFF\xFF\xFF\xFF\x44\x00", 6), a2s_kind::unusable, {}, ""},
    {"a header of three FF", whole_info.substr(1), a2s_kind::unusable, {}, ""},
    {"an empty datagram", "", a2s_kind::unusable, {}, ""},
    {"only the header's FF", bytes("\xFF\xFF\xFF\xFF", 4), a2s_kind::unusable, {}, ""},
    {"cut off before the protocol", header, a2s_kind::unusable, {}, ""},
    {"cut off inside the name", header + protocol + "My Conan", a2s_kind::unusable, {}, ""},
    {"a name without its NUL", header + protocol + "My Conan Server", a2s_kind::unusable, {}, ""},
    {"a map without its NUL", header + protocol + name + "ConanSandbox", a2s_kind::unusable, {}, ""},
    {"a folder without its NUL", header + protocol + name + map + "ConanSandbox", a2s_kind::unusable, {}, ""},
    {"a game without its NUL", header + protocol + name + map + folder + "Conan Exiles", a2s_kind::unusable, {}, ""},
    {"no app id", through_game, a2s_kind::unusable, {}, ""},
    {"half an app id", through_game + "\x44", a2s_kind::unusable, {}, ""},
    {"no players", through_game + app_id, a2s_kind::unusable, {}, ""},
    {"no max players", through_game + app_id + "\x0C", a2s_kind::unusable, {}, ""},
    {"no bots", through_game + app_id + "\x0C\x28", a2s_kind::unusable, {}, ""},
};

// Asserting the kind first keeps the per-kind fields from being compared against the wrong kind of
// answer. SCOPED_TRACE labels each failure with its case.
TEST(A2sQuery, OneDatagramIsTheInfoAChallengeASplitReplyOrNothing) {
    for (const read_case& c : read_cases) {
        SCOPED_TRACE(c.what);
        const a2s_answer answer = read_a2s_answer(c.datagram);
        ASSERT_EQ(answer.kind, c.kind);
        if (c.kind == a2s_kind::info) {
            EXPECT_EQ(answer.info.name, c.info.name);
            EXPECT_EQ(answer.info.players, c.info.players);
            EXPECT_EQ(answer.info.max_players, c.info.max_players);
            EXPECT_EQ(answer.info.bots, c.info.bots);
        }
        if (c.kind == a2s_kind::challenge) {
            EXPECT_EQ(answer.challenge, c.challenge);
        }
    }
}

// Every prefix of whole_info, from 0 bytes up to one byte short of the bot count, must be
// unusable. Only the length that includes the bot count is enough for info.
TEST(A2sQuery, EveryCutBeforeTheBotsIsNothing) {
    const std::size_t through_bots = (through_game + app_id + counts).size();
    for (std::size_t size = 0; size < through_bots; ++size)
        EXPECT_EQ(read_a2s_answer(whole_info.substr(0, size)).kind, a2s_kind::unusable) << size << " bytes";
}

// requests_sent is how many requests had gone out when the datagram arrived. players is nullopt
// when the step must carry no info.
struct step_case {
    const char* what;
    std::string datagram;
    int requests_sent;
    a2s_next next;
    std::string request;         // for send
    std::optional<int> players;  // for served: the count, nothing without one
};

const std::string challenge = bytes("\xFF\xFF\xFF\xFF\x41", 5) + challenge_with_a_zero;

// A challenge is answered with a resend carrying its bytes while 1 or 2 requests have been sent,
// and at 3 the ask ends with no_answer. A split reply ends served but without a count. A GoldSrc
// reply or a cut-off reply means waiting for more.
const step_case step_cases[] = {
    {"the info: served, with the count", whole_info, 1, a2s_next::served, "", 12},
    {"the info after a challenge", whole_info, 2, a2s_next::served, "", 12},
    {"a split reply: served, without the count", bytes("\xFE\xFF\xFF\xFF\x01\x00\x00\x00\x02\x00", 10), 1,
     a2s_next::served, "", std::nullopt},
    {"a challenge: the request again, with its bytes", challenge, 1, a2s_next::send,
     plain_request + challenge_with_a_zero, std::nullopt},
    {"a challenge to the challenged request (it ran out): once more", challenge, 2, a2s_next::send,
     plain_request + challenge_with_a_zero, std::nullopt},
    {"a challenge to the third request: no answer", challenge, 3, a2s_next::no_answer, "", std::nullopt},
    {"the old GoldSrc reply: wait for what follows it", bytes("\xFF\xFF\xFF\xFF\x6D", 5), 1, a2s_next::wait_more, "",
     std::nullopt},
    {"a cut-off info: wait on", through_game, 1, a2s_next::wait_more, "", std::nullopt},
};

TEST(A2sQuery, EachAnswerSaysWhatToSendOrHowTheAskEnded) {
    for (const step_case& c : step_cases) {
        SCOPED_TRACE(c.what);
        // Every datagram goes through read_a2s_answer first, so these cases also depend on the
        // classification tested above.
        const a2s_step step = next_a2s_step(read_a2s_answer(c.datagram), c.requests_sent);
        ASSERT_EQ(step.next, c.next);
        EXPECT_EQ(step.request, c.request);
        // The step's info must be present exactly when the case gives a player count. Otherwise
        // the served cases could not be told apart.
        ASSERT_EQ(step.info.has_value(), c.players.has_value());
        if (step.info) {
            EXPECT_EQ(step.info->players, *c.players);
        }
    }
}

}  // namespace
