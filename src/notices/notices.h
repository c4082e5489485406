// Notices to a Discord webhook (/webhook URL): the log lines of the events chosen,
// gathered for up to 5 s into one message that begins with the server's name, and
// sent by one worker thread that nothing waits for but the exit: it retries on its own
// schedule, keeps at most 200 messages, and says in the log only its first
// failure, its recovery, or that it stopped. Without start_notices nothing here acts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notices/webhook_message.h"

// The webhook's URL (usable_webhook_url) and the events whose lines are sent;
// false when no worker thread can be had.
bool start_notices(const std::wstring& url, std::vector<notice_event> events);

// A log line as the log shows it (its event: event_of_line), or a message of its
// own: sent when its event is chosen. prefix: the server's name in bold
// (bold_server_name), which begins the message.
void notice_text(notice_event event, std::string text, std::string prefix);

// At the end: the messages still waiting get at most so long.
void finish_notices(std::uint64_t wait_ms);

// The worker's lines for the log, posted to the main window with this message;
// take_notice_news says them.
inline constexpr unsigned notice_news_message = 0x8000 + 3;  // WM_APP + 3
void take_notice_news();
