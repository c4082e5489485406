// The log file beside the window's log, written by one worker thread (see
// log_queue.h). Defined only in the tool itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// From now on every log line also goes to the file (a full path), as UTF-8 with
// CR LF, through one writer thread; a file that is not there is created with a
// UTF-8 byte-order mark, so that Notepad reads it, and an existing one is only
// ever appended to; no folder is made. The name is the file as the operator gave
// it, for the lines that say it cannot be written. The writer opens the file at
// once, and tries again every 10 seconds while it cannot.
void start_log_file(const std::wstring& path, std::string_view name);

// Whether the writer could open the file at the start, waiting for its answer at
// most so long; nothing when no answer came, or no file is started.
std::optional<bool> log_file_opened(std::uint64_t wait_ms);

// The line, for the writer to append.
void add_to_log_file(std::string_view line);

// At the end: waits until the writer has written every line, at most so long.
void finish_log_file(std::uint64_t wait_ms);

// The log file as the operator gave it.
const std::string& log_file_name();

// The writer's news for the window's thread, posted to the main window with the
// news (log_queue::news) as its wParam; take_log_file_news (log.h) says it in the log.
inline constexpr unsigned log_file_news_message = 0x8000 + 2;  // WM_APP + 2
