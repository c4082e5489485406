// Notices to a webhook with the real clock: the tool posts to a stand-in of
// Discord's on 127.0.0.1 while slot 1 watches a stand-in server that its batch
// file starts, one that dies soon after each start while the test wants crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "driver.h"
#include "webhook_stand_in.h"

namespace e2e {
namespace {

const std::string token = "SECRETtoken-9xQ_webhook";
const std::wstring wide_token(token.begin(), token.end());
const std::wstring started_text = L"ConanDeploy已启动,监控中: 进程一 ";
const std::wstring crash_line = L"检测到进程一服务端崩溃,重新启动! ";
const std::wstring exit_code_start = L"进程一服务端退出代码: ";
const std::wstring exit_code_line = exit_code_start + L"0xC0000135 ";
const std::wstring stop_line = L"Discord通知发送失败: HTTP 404,已停止发送,请检查网址 ";
const std::wstring recovery_line = L"Discord通知恢复发送 ";

// The server's name in DefaultEngine.ini, and as each message begins: in bold,
// its markdown characters escaped.
const std::u8string_view server_name = u8"测试服_1*";
const std::wstring bold_name = L"**测试服\\_1\\*** ";

constexpr std::string_view body_start = R"({"username":"ConanDeploy","content":")";
constexpr std::string_view body_end = R"(","allowed_mentions":{"parse":[]}})";

// The content of a body as the tool posts it, read back from its JSON and UTF-8;
// nothing for a body of any other shape.
std::optional<std::wstring> content_of(std::string_view body) {
    if (!body.starts_with(body_start) || !body.ends_with(body_end)) return std::nullopt;
    const std::string_view escaped = body.substr(body_start.size(), body.size() - body_start.size() - body_end.size());
    std::string utf8;
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] == '"') return std::nullopt;
        if (escaped[at] != '\\') {
            utf8 += escaped[at];
            continue;
        }
        if (++at == escaped.size()) return std::nullopt;
        if (escaped[at] == 'n')
            utf8 += '\n';
        else if (escaped[at] == '"' || escaped[at] == '\\')
            utf8 += escaped[at];
        else
            return std::nullopt;  // no other escape is expected in these lines
    }
    std::wstring content(utf8.size(), L'\0');
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                         content.data(), static_cast<int>(content.size()));
    if (size == 0 && !utf8.empty()) return std::nullopt;
    content.resize(static_cast<std::size_t>(size));
    return content;
}

// A message's lines after the server's name; nothing without the name in front.
std::optional<std::vector<std::wstring>> lines_of(const std::wstring& content) {
    if (!starts_with(content, bold_name)) return std::nullopt;
    std::vector<std::wstring> lines;
    for (std::size_t at = bold_name.size();;) {
        const std::size_t end = content.find(L'\n', at);
        lines.push_back(content.substr(at, end - at));
        if (end == std::wstring::npos) return lines;
        at = end + 1;
    }
}

std::wstring joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

// The tool in a server folder whose server is named as above, with /log, slot 1
// watching a stand-in server, and the stand-in of Discord's answering as told.
struct notices_tool {
    explicit notices_tool(std::initializer_list<webhook_answer> answers = {}) : discord(answers) {
        const path& root = t.folder.root();
        write_file(root / L"conanSandbox/config/DefaultEngine.ini",
                   "[OnlineSubsystemSteam]\r\nServerName=" + std::string(server_name.begin(), server_name.end()) + "\r\n");
        copy_stand_in_server(root, server);
        const std::string start = "start \"\" \"" + ascii(server) + "\"";
        write_batch(root / L"StartServer1.bat", {"if exist dying.txt " + start + " -exitafter=4000 -exitcode=0xC0000135",
                                                 "if not exist dying.txt " + start});
    }
    // Ended before its servers, so that it starts none again.
    ~notices_tool() { t.tool.reset(); }

    // While dying, each start of the server ends 4 s later with 0xC0000135: a
    // message often falls due just as a crash is logged, and must not part the
    // crash line from its exit code's.
    void servers_die(bool dying) {
        const path file = t.folder.root() / L"dying.txt";
        if (dying)
            write_file(file, "");
        else
            std::filesystem::remove(file);
    }

    std::wstring url_start() const { return L"http://127.0.0.1:" + std::to_wstring(discord.port()) + L"/api/webhooks/123/"; }

    bool start(const std::wstring& more_switches = {}) {
        return t.start_with(L"/log notices.log /watch1 " + server + L" 0.5 /webhook " + url_start() +
                            wide_token + more_switches);
    }

    // The notices the log holds, as the messages' lines must hold them.
    std::vector<std::wstring> crash_notices() const {
        std::vector<std::wstring> found;
        for (const std::wstring& line : list_lines(t.log))
            if (starts_with(line, crash_line) || starts_with(line, exit_code_start)) found.push_back(line);
        return found;
    }

    // Every request's content, or its body where it is none, for a failure to show.
    std::wstring posted_text() const {
        std::wstring text;
        for (const webhook_request& r : discord.requests())
            text += content_of(r.body).value_or(std::wstring(r.body.begin(), r.body.end())) + L"\n--\n";
        return text;
    }

    // The lines of the messages from the request at first on, in the order posted.
    std::vector<std::wstring> posted_lines(std::size_t first) const {
        std::vector<std::wstring> posted;
        const std::vector<webhook_request> requests = discord.requests();
        for (std::size_t at = first; at < requests.size(); ++at) {
            const auto lines = lines_of(content_of(requests[at].body).value_or(L""));
            if (!lines) return {L"(not a message of the tool's)"};
            posted.insert(posted.end(), lines->begin(), lines->end());
        }
        return posted;
    }

    // The log shows the webhook cut after its id, in the window and in the file.
    void expect_token_hidden() const {
        EXPECT_EQ(count_lines_starting(t.log, L"Discord通知已启用: " + url_start() + L"… "), 1u) << list_text(t.log);
        for (const std::wstring& line : list_lines(t.log))
            EXPECT_EQ(line.find(wide_token), std::wstring::npos) << line;
        const std::string file = read_file(t.folder.root() / L"notices.log");
        EXPECT_NE(file.find("/api/webhooks/123/\xE2\x80\xA6 "), std::string::npos) << file;
        EXPECT_EQ(file.find(token), std::string::npos) << file;
    }

    webhook_stand_in discord;
    running_tool t;
    const std::wstring server = unique_server_name();
    const processes_ended_at_exit cleanup{server};
};

// The start's message, then a crash: the crash line and the exit code's, which
// come in one tick, in one message after the server's name, as Discord takes it.
TEST(Webhook, ACrashIsPostedWithTheServersNameInOneMessage) {
    notices_tool w;
    w.servers_die(true);
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, exit_code_line) >= 1; }, 30000)) << list_text(w.t.log);
    const std::vector<std::wstring> log = list_lines(w.t.log);
    const auto exit_line = std::ranges::find_if(log, [](const std::wstring& line) { return starts_with(line, exit_code_line); });
    ASSERT_TRUE(starts_with(*std::prev(exit_line), crash_line)) << list_text(w.t.log);
    const std::wstring crash_and_code = *std::prev(exit_line) + L"\n" + *exit_line;
    ASSERT_TRUE(wait_until([&] {
        const auto requests = w.discord.requests();
        return std::ranges::any_of(requests, [&](const webhook_request& r) {
            return content_of(r.body).value_or(L"").find(crash_and_code) != std::wstring::npos;
        });
    })) << "the crash line and its exit code in one message:\n" << w.posted_text();

    const std::vector<webhook_request> requests = w.discord.requests();
    for (const webhook_request& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/api/webhooks/123/" + token);
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        const std::optional<std::wstring> content = content_of(r.body);
        ASSERT_TRUE(content.has_value()) << r.body;
        EXPECT_TRUE(starts_with(*content, bold_name)) << r.body;
    }
    EXPECT_TRUE(starts_with(*content_of(requests[0].body), bold_name + started_text + L"\n")) << requests[0].body;
    w.expect_token_hidden();
}

TEST(Webhook, AnEventNotChosenPostsNothing) {
    notices_tool w;
    w.servers_die(true);
    ASSERT_TRUE(w.start(L" /webhookevents update"));
    ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, exit_code_line) >= 1; }, 30000)) << list_text(w.t.log);
    Sleep(8000);  // past the 5 s a message gathers its lines
    EXPECT_TRUE(w.discord.requests().empty()) << "neither the start nor a crash: " << w.discord.requests()[0].body;
    w.expect_token_hidden();
}

// A rate limit is waited out as Discord asks, and the same message tried once more.
TEST(Webhook, ARateLimitIsWaitedOutAndTheMessageSentOnce) {
    notices_tool w{{429, 2}};
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(wait_until([&] { return w.discord.requests().size() >= 2; }, 30000));
    Sleep(6000);  // long enough for any message more
    const std::vector<webhook_request> requests = w.discord.requests();
    ASSERT_EQ(requests.size(), 2u) << "one retry, and no other request";
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_GE(requests[1].at_ms - requests[0].at_ms, 1950u) << "retry_after 2 waited out";
    EXPECT_EQ(count_lines_starting(w.t.log, L"Discord通知"), 1u) << "a rate limit is no failure to say:\n" << list_text(w.t.log);
    w.expect_token_hidden();
}

struct outage_case {
    const char* what;
    webhook_answer first;
    const wchar_t* reason;
    std::uint64_t retry_after_ms;  // from the first request to its retry
};

const outage_case outage_cases[] = {
    {"Discord fails", {500}, L"HTTP 500", 30000},
    {"Discord never answers", no_answer, L"10秒内无应答", 10000 + 30000},
};

// A failed post is tried again 30 s later; the messages made meanwhile wait
// behind it and follow it in order once it goes. The failure and the recovery
// are said once each.
TEST(Webhook, AnOutageLosesNothingAndIsSaidOnce) {
    for (const outage_case& c : outage_cases) {
        SCOPED_TRACE(c.what);
        notices_tool w{c.first};
        w.servers_die(true);
        ASSERT_TRUE(w.start());
        const std::wstring failure_line = L"Discord通知发送失败,稍后重试: " + std::wstring(c.reason) + L" ";
        ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, failure_line) == 1; }, 30000)) << list_text(w.t.log);
        const std::size_t crashes = count_lines_starting(w.t.log, crash_line);
        ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, crash_line) >= crashes + 1; })) << "a crash during the outage";
        w.servers_die(false);
        ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, recovery_line) == 1; }, 60000)) << list_text(w.t.log);

        std::vector<std::wstring> expected;
        EXPECT_TRUE(wait_until([&] {
            expected = w.crash_notices();
            expected.insert(expected.begin(), started_text);
            return w.posted_lines(1) == expected;
        })) << "posted:\n" << w.posted_text() << "logged:\n" << joined(expected);
        const std::vector<webhook_request> requests = w.discord.requests();
        ASSERT_GE(requests.size(), 3u) << "messages waited behind the failed one";
        EXPECT_EQ(requests[1].body, requests[0].body) << "the failed message goes first";
        EXPECT_GE(requests[1].at_ms - requests[0].at_ms, c.retry_after_ms - 50);
        EXPECT_EQ(count_lines_starting(w.t.log, L"Discord通知发送失败"), 1u) << list_text(w.t.log);
        EXPECT_EQ(count_lines_starting(w.t.log, recovery_line), 1u) << list_text(w.t.log);
        w.expect_token_hidden();
    }
}

// A webhook that is gone: said once, and nothing is posted any more.
TEST(Webhook, AWebhookThatIsGoneStopsTheSending) {
    notices_tool w{{404}};
    w.servers_die(true);
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, stop_line) == 1; }, 30000)) << list_text(w.t.log);
    const std::size_t crashes = count_lines_starting(w.t.log, crash_line);
    ASSERT_TRUE(wait_until([&] { return count_lines_starting(w.t.log, crash_line) >= crashes + 2; })) << list_text(w.t.log);
    Sleep(6000);  // past the 5 s a message gathers its lines
    EXPECT_EQ(w.discord.requests().size(), 1u);
    EXPECT_EQ(count_lines_starting(w.t.log, L"Discord通知"), 2u) << "the start's and the stop line:\n" << list_text(w.t.log);
    EXPECT_EQ(count_lines_starting(w.t.log, stop_line), 1u);
    w.expect_token_hidden();
}

}  // namespace
}  // namespace e2e
