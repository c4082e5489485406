/*
 * Each log line is the message with its time stamp after it, sent to the window's log box, to the
 * log file's queue and, once set, to the listener, in that order.
 */
#include "base/clock.h"
#include "base/log.h"
#include "base/log_file.h"

#include <string>

#include "base/controls.h"
#include "base/log_queue.h"

namespace {

// Null until set_log_listener is called, so lines before that reach no listener.
void (*log_listener)(std::string_view line) = nullptr;

}  // namespace

void set_log_listener(void (*listener)(std::string_view line)) { log_listener = listener; }

void append_log_line(std::string_view message) {
    // The stamp follows straight on, so the recovery message below ends in a space to keep it
    // apart.
    const std::string line = std::string(message) + time_stamp_text(current_time());
    add_line(control::日志框, line);
    add_to_log_file(line);
    if (log_listener) log_listener(line);
}

// The failure is the window's alone; the recovery follows the kept lines into the file.
void take_log_file_news(int news) {
    if (news == static_cast<int>(log_queue::news::failing))
        add_line(control::日志框, "日志文件写入失败: " + log_file_name() + " " + time_stamp_text(current_time()));
    else if (news == static_cast<int>(log_queue::news::recovered))
        append_log_line("日志文件恢复写入: " + log_file_name() + " ");
}
