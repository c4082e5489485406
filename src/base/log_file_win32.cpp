#include <windows.h>

#include "base/log.h"
#include "base/text_encodings.h"
#include "base/wide_text_win32.h"

namespace {

std::wstring log_file;  // empty until a log file is started
std::string log_file_as_given;

// Appends the bytes, opening the file anew for each line: nothing is held between
// events, and a file the operator moved away is made again. A file made here
// starts with the byte-order mark.
bool append_bytes(const std::wstring& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string all = GetLastError() == ERROR_ALREADY_EXISTS ? std::string() : "\xEF\xBB\xBF";
    all += bytes;
    DWORD written = 0;
    const bool complete = WriteFile(file, all.data(), static_cast<DWORD>(all.size()), &written, nullptr) &&
                          written == all.size();
    CloseHandle(file);
    return complete;
}

}  // namespace

bool start_log_file(const std::wstring& path, std::string_view name) {
    if (!append_bytes(path, "")) return false;
    log_file = path;
    log_file_as_given = name;
    return true;
}

std::optional<bool> append_to_log_file(std::string_view line) {
    if (log_file.empty()) return std::nullopt;
    return append_bytes(log_file, utf8_from_window_text(line) + "\r\n");
}

const std::string& log_file_name() { return log_file_as_given; }

date_time current_time() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::uint64_t steady_ms() { return GetTickCount64(); }

std::int64_t utc_seconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10'000'000);
}

namespace {

// No owner and task-modal: the box stands alone and disables every window of this
// thread, while its own loop still delivers the main window's timers.
int message_box(std::string_view text, UINT buttons) {
    static const std::wstring title = widen("信息：");
    return MessageBoxW(nullptr, widen(text).c_str(), title.c_str(), buttons | MB_TASKMODAL);
}

}  // namespace

void show_message(std::string_view text) { message_box(text, MB_OK); }

bool ask_yes_no(std::string_view text) { return message_box(text, MB_YESNO) == IDYES; }
