#include "base/log.h"

#include <string>

#include "base/controls.h"

namespace {

bool log_file_failing = false;  // the last line could not be written to the file

}  // namespace

void append_log_line(std::string_view message) {
    const std::string stamp = time_stamp_text(current_time());
    const std::string line = std::string(message) + stamp;
    add_line(control::日志框, line);
    const std::optional<bool> written = append_to_log_file(line);
    if (!written || *written != log_file_failing) return;  // no file, or no change
    log_file_failing = !*written;
    if (log_file_failing)
        add_line(control::日志框, "日志文件写入失败: " + log_file_name() + " " + stamp);
    else
        append_log_line("日志文件恢复写入: " + log_file_name() + " ");
}
