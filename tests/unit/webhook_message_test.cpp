#include "notices/webhook_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "base/text_encodings.h"

namespace {

using events = std::vector<notice_event>;

std::string utf8(std::u8string_view text) { return {text.begin(), text.end()}; }

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

std::size_t code_points(std::string_view window_text) { return to_utf16(window_text, code_page::window).size(); }

TEST(WebhookMessage, UsableUrls) {
    const struct {
        const char* what;
        std::string_view url;
        bool usable;
    } cases[] = {
        {"a webhook's", "https://discord.com/api/webhooks/123/TOKEN", true},
        {"the scheme in any letter case", "HTTPS://discord.com/api/webhooks/123/TOKEN", true},
        {"http, a port, no path", "Http://127.0.0.1:8080", true},
        {"no host", "https://", false},
        {"no host before the path", "https:///api/webhooks/123/TOKEN", false},
        {"no host before the query", "https://?wait=true", false},
        {"no scheme", "discord.com/api/webhooks/123/TOKEN", false},
        {"another scheme", "ftp://discord.com/x", false},
        {"a blank before", " https://discord.com", false},
        {"a blank inside", "https://discord.com/api/webhooks/123/TO KEN", false},
        {"a port that is no number", "https://discord.com:abc/x", false},
        {"a port past 65535", "https://discord.com:99999/x", false},
        {"a port without a host", "https://:80/x", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(usable_webhook_url(c.url), c.usable) << c.what;
}

TEST(WebhookMessage, ShownUrlsKeepNoToken) {
    const struct {
        const char* what;
        std::string_view url, shown;
    } cases[] = {
        {"a webhook's", "https://discord.com/api/webhooks/123/TOKEN", "https://discord.com/api/webhooks/123/…"},
        {"any letter case, kept as given", "HTTPS://Discord.com/API/Webhooks/123/TOKEN",
         "HTTPS://Discord.com/API/Webhooks/123/…"},
        {"another host, a versioned path, a query", "https://ptb.discord.com/api/v10/webhooks/123/TOKEN?wait=true",
         "https://ptb.discord.com/api/v10/webhooks/123/…"},
        {"a slash after the token", "https://discord.com/api/webhooks/123/TOKEN/",
         "https://discord.com/api/webhooks/123/…"},
        {"no token", "https://discord.com/api/webhooks/123", "https://discord.com/api/webhooks/123/…"},
        {"no token, a query", "https://discord.com/api/webhooks/123?thread_id=TOKEN",
         "https://discord.com/api/webhooks/123/…"},
        {"no ID", "https://discord.com/api/webhooks//TOKEN", "https://discord.com/…"},
        {"another path", "https://hooks.example.com/services/TOKEN", "https://hooks.example.com/…"},
        {"a word that only begins like webhooks", "https://example.com/api/webhooksTOKEN/1", "https://example.com/…"},
        {"a query after the host", "https://example.com?token=TOKEN", "https://example.com/…"},
        {"a fragment after the host", "https://example.com#TOKEN", "https://example.com/…"},
        {"a backslash after the host", "https://example.com\\TOKEN", "https://example.com/…"},
        {"a user and password", "https://user:TOKEN@example.com/x", "https://example.com/…"},
        {"no scheme", "discord.com/api/webhooks/123/TOKEN", "discord.com/api/webhooks/123/…"},
        {"the token after an escaped slash", "https://discord.com/api/webhooks/123%2FTOKEN", "https://discord.com/api/webhooks/123/…"},
        {"the token after a semicolon", "https://discord.com/api/webhooks/123;TOKEN", "https://discord.com/api/webhooks/123/…"},
    };
    EXPECT_EQ(std::string("…"), "\xA1\xAD");
    for (const auto& c : cases) {
        const std::string shown = shown_webhook_url(c.url);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(shown.find("TOKEN"), std::string::npos) << c.what;
    }
}

TEST(WebhookMessage, EventLists) {
    using enum notice_event;
    const struct {
        const char* what;
        std::string_view list;
        std::optional<events> parsed;
    } cases[] = {
        {"the default", default_notice_events, events{crash, hang, loop, update, backup, start}},
        {"blanks and letter case", " Crash ,\tHANG,restart ", events{crash, hang, restart}},
        {"every word, in the list's order", "start,backup,update,restart,loop,hang,crash",
         events{start, backup, update, restart, loop, hang, crash}},
        {"an unknown word", "crash,crashes", std::nullopt},
        {"a word with a blank inside", "cra sh", std::nullopt},
        {"a word twice", "crash,hang,CRASH", std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks only", "  ", std::nullopt},
        {"a comma at the end", "crash,", std::nullopt},
        {"two commas", "crash,,hang", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(notice_events_of(c.list), c.parsed) << c.what;
}

TEST(WebhookMessage, EventsOfLogLines) {
    using enum notice_event;
    const struct {
        const char* what;
        std::string_view line;
        std::optional<notice_event> event;
    } cases[] = {
        {"a crash", "检测到进程一服务端崩溃,重新启动! 2026年12月13日17时28分35秒", crash},
        {"a crash's exit code", "进程二服务端退出代码: 0xC0000005 (内存访问冲突) 2026年12月13日17时", crash},
        {"a restart that failed", "进程一重新启动失败,请检查StartServer1.bat! 2026年12月13日17时", crash},
        {"a hang", "进程一服务端已5分钟无应答,重新启动 2026年12月13日17时", hang},
        {"a hang restart done", "进程三无响应重启完成 2026年12月13日17时30分", hang},
        {"a hang restart failed, though it says restart", "进程一无响应重启失败: 服务端已在运行,未重新启动 2026年12月13日",
         hang},
        {"a hang restart failed to stop", "进程一无响应重启失败: 服务端未能结束,未备份,未重新启动 2026年12月13日",
         hang},
        {"a crash loop", "进程四服务端连续3次在启动后5分钟内退出,5分钟后再次启动 2026年12月13日17时", loop},
        {"a planned restart begins", "进程一定时重启: 正在关闭服务端 2026年12月13日6时", restart},
        {"an update restart begins", "进程二更新重启: 正在关闭服务端 2026年12月13日6时", restart},
        {"a planned restart done", "进程一定时重启完成 2026年12月13日6时5分", restart},
        {"an update restart done", "进程二更新重启完成 2026年12月13日6时5分", restart},
        {"a planned restart failed", "进程一定时重启失败: 服务端已在运行,未重新启动 2026年12月13日6时5分", restart},
        {"an update restart failed", "进程一更新重启失败: 服务端未能结束,未备份,未重新启动 2026年12月13日6时7分",
         restart},
        {"an update found", "发现服务端更新: 20441862 → 20513377 2026年12月13日5时", update},
        {"updated", "服务端已更新: 20513377 2026年12月13日6时3分", update},
        {"an update failed, though a slot says it", "进程一服务端更新失败: 服务端仍在运行,未更新 2026年12月13日6时3分",
         update},
        {"an update check failed", "服务端更新检查失败: 找不到steamcmd.exe (Server2) 2026年12月13日5时", update},
        {"a backup failed", "进程一存档备份失败,继续重启: 复制game.db失败(错误32) 2026年12月13日6时1分", backup},
        {"monitoring started", "进程一启动监控成功! 2026年12月13日17时", std::nullopt},
        {"a restart's middle step", "进程一定时重启: 已通过RCON请求服务端关闭 2026年12月13日6时", std::nullopt},
        {"a restart skipped", "进程一定时重启已跳过: 更新重启进行中 2026年12月13日6时", std::nullopt},
        {"a backup made", "进程一存档已备份: backups\\game_2026.db 2026年12月13日6时1分", std::nullopt},
        {"settings not written back after an update", "服务端更新后重新写入设置失败,以下配置文件无法写入: Game.ini ",
         update},
        {"a restart that gave up waiting for steamcmd", "进程一定时重启: 等待steamcmd已超过10分钟,本次不更新 ", update},
        {"a server left down: its start is held back",
         "进程一未重复启动: StartServer1.bat上次启动的程序仍在运行,请检查进程名称! 2026年12月13日5时", crash},
        {"a fragment's bytes that begin inside a character", "\xB0" "存档备份失败", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(event_of_line(c.line), c.event) << c.what;
}

TEST(WebhookMessage, BoldServerNames) {
    // Code page 936 characters whose second bytes are \ _ ` ~.
    EXPECT_EQ(std::string("乗乢乣亊"), "\x81\x5C\x81\x5F\x81\x60\x81\x7E");
    const struct {
        const char* what;
        std::string_view name, bold;
    } cases[] = {
        {"a plain name", "Conan PvP 服务器", "**Conan PvP 服务器** "},
        {"markdown's characters escaped", "a*b_c~d`e\\f", "**a\\*b\\_c\\~d\\`e\\\\f** "},
        {"second bytes that look like them are not", "乗乢乣亊", "**乗乢乣亊** "},
        {"both together", "*乗_", "**\\*乗\\_** "},
        {"no markup takes effect: spoilers, links, mentions", "||a|| [x](y) <@1>",
         "**\\|\\|a\\|\\| \\[x\\]\\(y\\) \\<\\@1\\>** "},
        {"no name, no prefix", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(bold_server_name(c.name), c.bold) << c.what;
    const std::string long_name(300, 'a');
    EXPECT_EQ(bold_server_name(long_name), "**" + std::string(server_name_characters_most, 'a') + "** ")
        << "a long name is cut: every message bears it";
}

TEST(WebhookMessage, JsonBodies) {
    const struct {
        const char* what;
        std::string_view content;
        std::string json;
    } cases[] = {
        {"plain text", "hello", R"({"username":"ConanDeploy","content":"hello","allowed_mentions":{"parse":[]}})"},
        {"code page 936 text in UTF-8", "**乗** 进程一",
         utf8(u8R"({"username":"ConanDeploy","content":"**乗** 进程一","allowed_mentions":{"parse":[]}})")},
        {"quotes and backslashes", "a\"b\\c", R"({"username":"ConanDeploy","content":"a\"b\\c","allowed_mentions":{"parse":[]}})"},
        {"line ends and tabs", "a\nb\r\tc", R"({"username":"ConanDeploy","content":"a\nb\r\tc","allowed_mentions":{"parse":[]}})"},
        {"other control characters", std::string_view("\x01\x1F\x00", 3),
         R"({"username":"ConanDeploy","content":"\u0001\u001F\u0000","allowed_mentions":{"parse":[]}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(webhook_json(c.content), c.json) << c.what;
}

// Lines added at given seconds; one look at now, as the sender's clock takes them.
struct batch_case {
    const char* what;
    std::vector<notice_line> lines;
    std::uint64_t now_ms;
    bool flush;
    std::vector<std::string> messages;
    std::size_t left;
};

TEST(WebhookMessage, LinesGatheredIntoMessages) {
    const batch_case cases[] = {
        {"a line waits 5 s", {{"A", 1000}}, 5999, false, {}, 1},
        {"then goes, behind the prefix", {{"A", 1000}}, 6000, false, {"**S** A"}, 0},
        {"younger lines join it", {{"A", 0}, {"B", 4000}, {"C", 4800}}, 5000, false, {"**S** A\nB\nC"}, 0},
        {"a line just come holds it a moment: a crash line and its exit code go together",
         {{"A", 0}, {"B", 4999}}, 5000, false, {}, 2},
        {"... and goes with it", {{"A", 0}, {"B", 4999}}, 5199, false, {"**S** A\nB"}, 0},
        {"lines that keep coming hold it a second at most", {{"A", 0}, {"B", 5900}}, 6000, false, {"**S** A\nB"}, 0},
        {"a flush sends young lines", {{"A", 3000}, {"B", 4000}}, 4000, true, {"**S** A\nB"}, 0},
        {"nothing waits, nothing goes", {}, 5000, true, {}, 0},
    };
    for (const batch_case& c : cases) {
        std::deque<notice_line> waiting(c.lines.begin(), c.lines.end());
        EXPECT_EQ(messages_due(waiting, "**S** ", c.now_ms, c.flush), c.messages) << c.what;
        EXPECT_EQ(waiting.size(), c.left) << c.what;
    }
}

// Each message keeps room for the longest note of dropped messages: filled, it
// is 2,000 characters with that note; in bytes it is about twice as long.
TEST(WebhookMessage, MessagesHold2000CharactersWithTheNoteOfDroppedMessages) {
    const std::string note = dropped_note(std::numeric_limits<std::uint64_t>::max());
    const std::string first = repeated("中", 1000);
    const std::string full = "**S** " + first + "\n" + repeated("中", 2000 - code_points(note) - 6 - 1000 - 1);
    EXPECT_EQ(code_points(note + full), 2000u);

    std::deque<notice_line> waiting = {{first, 0}, {full.substr(6 + first.size() + 1), 0}};
    EXPECT_EQ(messages_due(waiting, "**S** ", 5000, false), std::vector{full}) << "as many as fit";

    const std::string second = full.substr(6 + first.size() + 1) + "a";
    waiting = {{first, 0}, {second, 0}};
    EXPECT_EQ(messages_due(waiting, "**S** ", 5000, false), (std::vector{"**S** " + first, "**S** " + second}))
        << "one character more: the line goes in a message of its own, at once";

    waiting = {{first, 0}, {second, 1000}};
    EXPECT_EQ(messages_due(waiting, "**S** ", 5000, false), std::vector{"**S** " + first})
        << "a young line that does not fit waits for its own 5 s";
    EXPECT_EQ(messages_due(waiting, "**S** ", 6000, false), std::vector{"**S** " + second});
}

TEST(WebhookMessage, ALongLineIsCutBetweenCharacters) {
    // 2,000 characters less the note's room and the prefix's.
    const std::string most_after_prefix = repeated("乗", 2000 - 32 - 6);
    const std::string line = "a" + most_after_prefix + most_after_prefix;
    std::deque<notice_line> waiting = {{line, 0}, {"B", 100}};
    const std::vector<std::string> messages = messages_due(waiting, "**S** ", 5000, false);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "**S** a" + most_after_prefix.substr(2));
    EXPECT_EQ(messages[1], "**S** " + most_after_prefix);
    EXPECT_EQ(messages[2], "**S** 乗\nB") << "the rest, and what follows";
    EXPECT_TRUE(waiting.empty());
}

}  // namespace
