/*
 * Reads, watches and opens the settings file beside the tool through Win32 calls.
 * read_start_settings_file notes the file's last-write stamp in known_stamp before it reads
 * anything. On each tick of the clock that start_watching_settings_file sets, watch_settings_file
 * compares the current stamp with that note and logs once per change. edit_settings_file writes
 * the sample where there is no file, noting its stamp so that write is not reported, then opens
 * the file with its associated program, or else with Notepad.
 */
#include "app/settings_file_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "app/settings_file.h"
#include "base/controls.h"
#include "base/controls_win32.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/run_directory.h"
#include "base/whole_file.h"
#include "sample_settings_file.h"

namespace {

constexpr std::int32_t watch_period_ms = 60'000;
// 1 << 20 is 1,048,576 bytes, the "文件超过1MB" limit; any nonzero high size word is refused as well.
constexpr std::size_t largest_file_bytes = 1 << 20;  // far beyond any settings file

std::optional<WIN32_FILE_ATTRIBUTE_DATA> attributes_of(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data;
}

// The file's time of last write; nothing when it is not there. Created, changed
// or deleted, the stamp differs.
std::optional<ULONGLONG> stamp_of(const std::optional<WIN32_FILE_ATTRIBUTE_DATA>& data) {
    if (!data) return std::nullopt;
    // The two 32-bit halves are joined into one 64-bit value, so a plain comparison sees any
    // change; a missing file gives nothing, so both its creation and its deletion differ from a
    // known stamp.
    return static_cast<ULONGLONG>(data->ftLastWriteTime.dwHighDateTime) << 32 | data->ftLastWriteTime.dwLowDateTime;
}

// Shared by the start-up read, the watch and the edit; nothing both before any look and while the
// file is absent.
std::optional<ULONGLONG> known_stamp;

std::wstring settings_file() { return path_beside_tool(settings_file_name); }

std::string read_failure(DWORD error) {
    if (error == ERROR_ACCESS_DENIED) return "拒绝访问";
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "文件正被其他程序占用";
    return "错误代码 " + std::to_string(error);
}

}  // namespace

std::optional<settings_file_bytes> read_start_settings_file() {
    const std::wstring file = settings_file();
    const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = attributes_of(file);
    // Noted before any early return, so a missing, folder or oversized file is still the baseline
    // the watch compares with.
    known_stamp = stamp_of(data);
    if (!data) return std::nullopt;
    if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return settings_file_bytes{{}, "这是一个文件夹"};
    if (data->nFileSizeHigh || data->nFileSizeLow > largest_file_bytes) return settings_file_bytes{{}, "文件超过1MB"};
    std::optional<std::string> bytes = read_file_bytes(file);
    // The error code left after the failed read picks the words; any other code is shown as its
    // number.
    if (!bytes) return settings_file_bytes{{}, read_failure(GetLastError())};
    return settings_file_bytes{std::move(bytes), {}};
}

void start_watching_settings_file() { set_period(control::设置文件时钟, watch_period_ms); }

void watch_settings_file() {
    const std::optional<ULONGLONG> stamp = stamp_of(attributes_of(settings_file()));
    // Two empty stamps compare equal, so a file that stays missing logs nothing.
    if (stamp == known_stamp) return;
    // Updated first, so later ticks stay quiet until the next change.
    known_stamp = stamp;
    append_log_line("设置文件已修改,重新启动ConanDeploy后生效 ");
}

void edit_settings_file() {
    const std::wstring file = settings_file();
    if (!file_exists(file)) {
        if (!replace_file_bytes(file, {sample_settings_file, sizeof sample_settings_file - 1}))
            return show_message("无法写入设置文件" + std::string(settings_file_name) + ",请检查本程序所在文件夹的权限");
        known_stamp = stamp_of(attributes_of(file));  // the tool's own sample is no change of the operator's
    }
    const HWND window = handle_of(control::窗口);
    // ShellExecuteW reports success with a value above 32.
    const auto opened = [](HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; };
    if (opened(ShellExecuteW(window, L"open", file.c_str(), nullptr, run_directory().c_str(), SW_SHOWNORMAL))) return;
    // Quoted because the tool's folder may contain spaces, which would split the path into several
    // arguments for Notepad.
    const std::wstring quoted = L"\"" + file + L"\"";
    if (opened(ShellExecuteW(window, nullptr, L"notepad.exe", quoted.c_str(), run_directory().c_str(), SW_SHOWNORMAL)))
        return;
    show_message("无法打开设置文件" + std::string(settings_file_name));
}
