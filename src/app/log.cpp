/*
 * Writes a message, with the time stamp appended at its end, to the log box and the log file.
 */
#include "app/log.h"

#include <string>

#include "app/controls.h"

void append_log_line(std::string_view message) {
    const std::string line = std::string(message) + time_stamp_text(current_time());
    add_line(control::日志框, line);
    append_to_log_file(line);
}
