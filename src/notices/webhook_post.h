// One POST of a JSON body to the webhook, through the system's HTTP client
// (WinHTTP: a system DLL, so the exe stays static). Every wait is bounded: 10 s
// to resolve, connect, send, and for the answer. Called on the notices' worker.
#pragma once

#include <string>

#include "notices/notice_sender.h"

post_result post_to_webhook(const std::wstring& url, const std::string& json_body);
