// The two ways the tool reports: a time-stamped line in the activity log
// (successes and detected crashes) and a message box (failures at a button press,
// start-up notices).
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
// are the window's alone.
void append_log_line(std::string_view message);

// From now on every log line also goes to the file (a full path), as UTF-8 with
// CR LF; a file that is not there is created with a UTF-8 byte-order mark, so that
// Notepad reads it, and an existing one is only ever appended to. The name is the
// file as the operator gave it, for the lines that say it cannot be written. False,
// and no file started, when it cannot be opened for appending; no folder is made.
bool start_log_file(const std::wstring& path, std::string_view name);

// Appends the line to the log file: whether it was written; nothing when no file
// is started.
std::optional<bool> append_to_log_file(std::string_view line);

// The log file as the operator gave it.
const std::string& log_file_name();

// The same box with 是 and 否: whether 是 was chosen.
bool ask_yes_no(std::string_view text);

// A task-modal box titled "信息：" with one OK button and no owner. The wait keeps
// dispatching the thread's timer ticks, so running monitors go on meanwhile.
void show_message(std::string_view text);
