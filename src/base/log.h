// The two ways the tool reports: a time-stamped line in the activity log
// (successes and detected crashes) and a message box (failures at a button press,
// start-up notices).
// Defined only in the tool itself (the exe's own edge files): a benchmark that
// links the libraries without them brings its own definitions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/time_stamp.h"

date_time current_time();  // local time, to the whole second
std::int64_t utc_seconds();  // UTC, in seconds: what tells a change of the local time's offset
std::uint64_t steady_ms();  // milliseconds that no clock change moves, for waits

// The message followed at once by the time stamp of the moment of the call; also
// to the log file, once one is started. The window's log says when the file first
// takes no more lines, and again when it takes them once more; the lines between
// reach the file then, in order.
void append_log_line(std::string_view message);

// From now on every log line also goes to the file (a full path), as UTF-8 with
// CR LF, through one writer thread (see log_queue.h); a file that is not there is
// created with a UTF-8 byte-order mark, so that Notepad reads it, and an existing
// one is only ever appended to; no folder is made. The name is the file as the
// operator gave it, for the lines that say it cannot be written. The writer opens
// the file at once, and tries again every 10 seconds while it cannot.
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
// news (log_queue::news) as its wParam; take_log_file_news says it in the log.
inline constexpr unsigned log_file_news_message = 0x8000 + 2;  // WM_APP + 2
void take_log_file_news(int news);

// The same box with 是 and 否: whether 是 was chosen.
bool ask_yes_no(std::string_view text);

// A task-modal box titled "信息：" with one OK button and no owner. The wait keeps
// dispatching the thread's timer ticks, so running monitors go on meanwhile.
void show_message(std::string_view text);
