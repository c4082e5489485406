// The settings file beside the tool at its Win32 edge: read at start-up, watched
// each minute for a change (said once per change, for the next start), and opened
// in the operator's editor from the window's system menu, the sample written
// first where there is none.
#pragma once

#include <optional>
#include <string>

// The file's bytes, or why it cannot be read; nothing when there is none. The
// file's time of last write is noted here: what the watch compares with.
struct settings_file_bytes {
    std::optional<std::string> bytes;
    std::string failure;  // when there are no bytes
};
std::optional<settings_file_bytes> read_start_settings_file();

// From now on the file is looked at each minute.
void start_watching_settings_file();

// The settings file clock's tick: "设置文件已修改,重新启动ConanDeploy后生效 " once
// for each change since the last look.
void watch_settings_file();

// The system menu's item.
void edit_settings_file();
