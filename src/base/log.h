// The activity log: a time-stamped line for each success and each detected crash,
// in the window's log and, once one is started, in the log file.
// Defined only in the tool itself: a benchmark that links the libraries without
// them brings its own definitions.
#pragma once

#include <string_view>

// The message followed at once by the time stamp of the moment of the call; also
// to the log file, once one is started. The window's log says when the file first
// takes no more lines, and again when it takes them once more; the lines between
// reach the file then, in order.
void append_log_line(std::string_view message);

// From now on each line, as the log shows it, also to the listener (the notices).
void set_log_listener(void (*listener)(std::string_view line));

// Says the log file writer's news (log_file.h) in the log.
void take_log_file_news(int news);
