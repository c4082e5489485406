/*
 * Tests the RCON packet codec, the settings read from the Game.ini layers and the batch file, and
 * the restart warning text. Packets built by rcon_bytes are fed back in chunks to
 * take_rcon_packet. It takes whole packets off the front of a growing receive buffer and reports
 * when it needs more bytes or when a size field is implausible. The settings cases fix how the
 * Default file, the Saved file and the -RconPort= switch combine.
 */
#include "restarts/rcon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Four bytes, least significant first; a negative value goes through its unsigned form, so -1
// gives four 0xFF bytes.
std::string int32_bytes(std::int32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(static_cast<std::uint32_t>(value) >> shift);
    return bytes;
}

// The size counts id, type, body and both zeros but not itself: 4 + 4 + 2 + 2 = 12, and an empty
// body gives 4 + 4 + 4 + 2 = 14 bytes in all.
TEST(Rcon, PacketsAreSizeIdTypeBodyAndTwoZeros) {
    EXPECT_EQ(rcon_bytes({7, rcon_type::auth, "pw"}),
              int32_bytes(12) + int32_bytes(7) + int32_bytes(3) + std::string("pw\0\0", 4));
    EXPECT_EQ(rcon_bytes({1, rcon_type::command, ""}).size(), 14u);
}

struct read_case {
    const char* what;
    std::vector<std::string> arrivals;  // what each read of the socket gives
    std::vector<rcon_packet> packets;   // taken, in order
    rcon_read last;                     // what the reader says when it has taken them
};

const std::string big_body(5000, 'x');
// The expected packets below show auth_response as type 2 and response as type 0.
const std::string auth_ok = rcon_bytes({1, rcon_type::auth_response, ""});
const std::string empty_response = rcon_bytes({1, rcon_type::response, ""});
const std::string answer = rcon_bytes({2, rcon_type::response, "Broadcasted"});

// Offset 2 splits the size field, and offset 15 falls three bytes into the body, after the 12
// bytes of size, id and type. A size of 9 is below the 10 that id, type and the two zeros need.
const read_case read_cases[] = {
    {"a whole packet", {auth_ok}, {{1, 2, ""}}, rcon_read::need_more},
    {"the authentication answer after an empty packet, in one read", {empty_response + auth_ok},
     {{1, 0, ""}, {1, 2, ""}}, rcon_read::need_more},
    {"a refused password", {rcon_bytes({-1, rcon_type::auth_response, ""})}, {{-1, 2, ""}}, rcon_read::need_more},
    {"split in the size", {answer.substr(0, 2), answer.substr(2)}, {{2, 0, "Broadcasted"}}, rcon_read::need_more},
    {"split in the body", {answer.substr(0, 15), answer.substr(15)}, {{2, 0, "Broadcasted"}}, rcon_read::need_more},
    {"a body of several kilobytes over three reads",
     {rcon_bytes({2, 0, big_body}).substr(0, 1000), rcon_bytes({2, 0, big_body}).substr(1000, 3000),
      rcon_bytes({2, 0, big_body}).substr(4000)},
     {{2, 0, big_body}}, rcon_read::need_more},
    {"a size below the smallest packet lies", {int32_bytes(9) + std::string(9, '\0')}, {}, rcon_read::malformed},
    {"a size of gigabytes lies", {int32_bytes(0x7FFFFFFF) + std::string(20, 'x')}, {}, rcon_read::malformed},
    {"a negative size lies", {int32_bytes(-5) + std::string(20, 'x')}, {}, rcon_read::malformed},
};

TEST(Rcon, TheReaderTakesWholePacketsHoweverTheyArrive) {
    for (const read_case& c : read_cases) {
        SCOPED_TRACE(c.what);
        std::string received;
        std::vector<rcon_packet> taken;
        rcon_read last = rcon_read::need_more;
        // Arrivals pile up in received and each whole packet is consumed from it; the inner loop
        // drains every complete packet, so last ends as need_more once only part of a packet, or
        // nothing, is left.
        for (const std::string& arrival : c.arrivals) {
            received += arrival;
            rcon_packet packet;
            while ((last = take_rcon_packet(received, packet)) == rcon_read::packet) taken.push_back(packet);
        }
        // ASSERT stops the case before c.packets could be indexed past its end.
        ASSERT_EQ(taken.size(), c.packets.size());
        for (std::size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].id, c.packets[i].id);
            EXPECT_EQ(taken[i].type, c.packets[i].type);
            EXPECT_EQ(taken[i].body, c.packets[i].body);
        }
        EXPECT_EQ(last, c.last);
    }
}

struct settings_case {
    const char* what;
    std::string default_game, saved_game, batch_file;
    bool enabled;
    std::string password;
    int port;
};

// Unset values give off, an empty password and port 25575. Only 1 or True, in any letter case,
// turns it on, and the section name matches in any case. Saved keys override Default keys one by
// one, and the switch overrides both files. A port out of range or not a number counts as missing
// and falls back to 25575.
const settings_case settings_cases[] = {
    {"nothing: off, and the default port", "", "", "", false, "", 25575},
    {"enabled in the Default file", "[RconPlugin]\r\nRconEnabled=1\r\nRconPassword=pw\r\nRconPort=25580\r\n", "", "",
     true, "pw", 25580},
    {"True in any letter case", "[rconplugin]\r\nrconenabled=TRUE\r\n", "", "", true, "", 25575},
    {"the Saved file over the Default file, key by key",
     "[RconPlugin]\r\nRconEnabled=True\r\nRconPassword=old\r\nRconPort=1\r\n",
     "[RconPlugin]\r\nRconPassword=new\r\n", "", true, "new", 1},
    {"the Saved file turns it off", "[RconPlugin]\r\nRconEnabled=True\r\n", "[RconPlugin]\r\nRconEnabled=False\r\n",
     "", false, "", 25575},
    {"anything else is off", "[RconPlugin]\r\nRconEnabled=yes\r\n", "", "", false, "", 25575},
    {"another section does not count", "[Rcon]\r\nRconEnabled=1\r\n", "", "", false, "", 25575},
    {"the switch wins over both files", "[RconPlugin]\r\nRconEnabled=1\r\nRconPort=25580\r\n",
     "[RconPlugin]\r\nRconPort=25581\r\n", "start x.exe -log -RconPort=25590\r\n", true, "", 25590},
    {"a port that is no port is taken as missing", "[RconPlugin]\r\nRconEnabled=1\r\nRconPort=70000\r\n", "",
     "x.exe -RconPort=abc\r\n", true, "", 25575},
};

TEST(Rcon, SettingsComeFromTheGameIniLayersAndTheSwitch) {
    for (const settings_case& c : settings_cases) {
        SCOPED_TRACE(c.what);
        const rcon_settings settings = rcon_settings_of(c.default_game, c.saved_game, c.batch_file);
        EXPECT_EQ(settings.enabled, c.enabled);
        EXPECT_EQ(settings.password, c.password);
        EXPECT_EQ(settings.port, c.port);
    }
}

// Compared as raw UTF-8 bytes; with true, a further phrase follows the first and the English part
// names an update.
TEST(Rcon, TheWarningIsUtf8) {
    const std::string in_five_minutes = "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE5\xB0\x86\xE5\x9C\xA8" "5"
                                        "\xE5\x88\x86\xE9\x92\x9F\xE5\x90\x8E\xE9\x87\x8D\xE5\x90\xAF";  // 服务器将在5分钟后重启
    EXPECT_EQ(rcon_warning_text(5, false), in_five_minutes + " / Server restart in 5 min");
    EXPECT_EQ(rcon_warning_text(5, true), in_five_minutes + "\xE6\x9B\xB4\xE6\x96\xB0 / Server restart for an update in 5 min");
}

}  // namespace
