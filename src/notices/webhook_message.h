// Notices of the log's lines in a Discord channel, through a webhook the operator
// gives: which lines are notices, and the messages they make. The webhook's URL
// holds its secret token, so the log shows it only cut. A function of texts and
// times; the posting, its thread and its clock are the edge's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// https:// or http:// (any letter case), a host, a port from 1 to 65535 where one
// is given, and no blank: a URL the HTTP client can post to.
bool usable_webhook_url(std::string_view url);

// Any text a box or the log shows that may hold a webhook's URL, whatever the
// mistake around it (no scheme, a switch forgotten, backslashes or %2F for its
// slashes): cut after the id that follows "webhooks/"; and a token pasted alone
// (a run of 50 or more of its characters, upper and lower case and digits mixed
// as at random) made "…".
std::string text_without_webhook_tokens(std::string_view text);

// The URL as the log may show it: https://discord.com/api/webhooks/ID/… for a
// webhook's (also /api/v10/webhooks/), https://HOST/… for any other; no token,
// query or user name survives.
std::string shown_webhook_url(std::string_view url);

enum class notice_event { crash, hang, loop, restart, update, backup, start };

struct notice_event_word {
    notice_event event;
    std::string_view word;
};

inline constexpr notice_event_word notice_event_words[] = {
    {notice_event::crash, "crash"},     {notice_event::hang, "hang"},     {notice_event::loop, "loop"},
    {notice_event::restart, "restart"}, {notice_event::update, "update"}, {notice_event::backup, "backup"},
    {notice_event::start, "start"},
};

inline constexpr std::string_view default_notice_events = "crash,hang,loop,update,backup,start";

// "crash, Hang,update": the events in the list's order; nothing when a word is
// unknown, repeated or missing (an empty list, ",," or a comma at an end).
std::optional<std::vector<notice_event>> notice_events_of(std::string_view list);

// A log line is a notice of the event of the first row whose fragment it holds.
// The first rows are the more specific: a hang restart's failure is a hang's.
struct notice_line_fragment {
    notice_event event;
    std::string_view fragment;
};

inline constexpr notice_line_fragment notice_line_fragments[] = {
    {notice_event::hang, "无响应重启失败"},
    {notice_event::hang, "无响应重启完成"},
    {notice_event::hang, "分钟无应答,重新启动"},
    {notice_event::restart, "定时重启失败"},
    {notice_event::restart, "更新重启失败"},
    {notice_event::restart, "定时重启: 正在关闭服务端"},
    {notice_event::restart, "更新重启: 正在关闭服务端"},
    {notice_event::restart, "定时重启完成"},
    {notice_event::restart, "更新重启完成"},
    {notice_event::update, "发现服务端更新"},
    {notice_event::update, "服务端已更新"},
    {notice_event::update, "服务端更新失败"},
    {notice_event::update, "服务端更新检查失败"},
    {notice_event::update, "重新写入设置失败"},  // an update reset settings that could not be written back
    {notice_event::update, "本次不更新"},        // a restart gave up waiting for steamcmd
    {notice_event::crash, "服务端崩溃,重新启动"},
    {notice_event::crash, "服务端退出代码: "},
    {notice_event::crash, "重新启动失败"},
    {notice_event::crash, "未重复启动"},  // the server is down and the slot will not start another
    {notice_event::loop, "次在启动后"},
    {notice_event::backup, "存档备份失败"},
};

// The event of a log line (code page 936, as shown); nothing for a line that is no notice.
std::optional<notice_event> event_of_line(std::string_view line);

// "**NAME** " in front of each message, Discord's markdown characters in the name
// escaped; nothing for an empty name. The name is code page 936.
std::string bold_server_name(std::string_view window_name);
inline constexpr std::size_t server_name_characters_most = 100;  // a longer name is cut: every message bears it

// The body to post: {"username":"ConanDeploy","content":"..."}, the content
// (code page 936) in UTF-8.
std::string webhook_json(std::string_view content);

// Discord's most for a message, in characters (code points) as sent.
inline constexpr std::size_t content_characters_most = 2000;

// "(另有12条通知未能发送)\n": put in front of the next message sent after messages
// were dropped. Every message keeps room for it.
std::string dropped_note(std::uint64_t dropped);

// A line of the log as shown (code page 936, its time stamp included) and when it came.
struct notice_line {
    std::string text;
    std::uint64_t at_ms;
};

inline constexpr std::uint64_t notice_gathered_ms = 5000;

// The messages to send now, each the prefix and then lines joined by "\n", taken
// off the front of the waiting lines. A message goes once its first line has
// waited notice_gathered_ms, or at once when flush; it takes every line that fits
// (content_characters_most less the longest dropped_note), younger ones too, and
// the lines left over go on in the next message. A line too long for a message of
// its own is cut between characters into several.
// A burst of lines (a crash line and its exit code, written one after the other)
// goes whole: a message falls due once its first line has waited its 5 s and the
// newest line a moment, or its first line a second more.
inline constexpr std::uint64_t notice_quiet_ms = 200, notice_quiet_most_ms = 1000;
// When the waiting lines (not empty) fall due.
std::uint64_t next_due_ms(const std::deque<notice_line>& waiting);

std::vector<std::string> messages_due(std::deque<notice_line>& waiting, std::string_view prefix,
                                      std::uint64_t now_ms, bool flush);
