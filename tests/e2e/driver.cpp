/*
 * Drives the built tool from outside for the end-to-end tests. It lays out a temporary server
 * folder with copies of the built executables, starts the tool as a child process, and reads and
 * works the tool's windows by sending messages across processes. A control is found by matching
 * its class and rectangle against the layout table, so a test names a control instead of holding
 * its handle. Waits poll through wait_until, and each cross-process send has a timeout. The tool
 * process is ended and the temporary folder removed when their holders go out of scope.
 */
#include "driver.h"

#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/window_win32.h"
#include "base/control_classes_win32.h"
#include "watchdog/process_name.h"
#include "watchdog/server_processes.h"

namespace e2e {

namespace {

// The tool answers no message while a restart waits for its batch file (up to a
// second), and a busy machine adds to that: a send that gave up would read as an
// empty list.
constexpr UINT send_timeout_ms = 10000;

// The buffer holds 64 characters, so a longer class name is cut short; when the call fails, the
// zeroed buffer gives an empty name.
std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Stays 0 when the window no longer exists.
DWORD process_of(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// The first visible-or-not top-level window of the process with that class.
HWND top_level_window(DWORD process, const wchar_t* window_class, bool must_be_visible) {
    // EnumWindows passes the callback only an LPARAM, so the search terms and the result travel in
    // this struct, whose address the callback casts back.
    struct search {
        DWORD process;
        const wchar_t* window_class;
        bool must_be_visible;
        HWND found;
    } s{process, window_class, must_be_visible, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<search*>(context);
            if (process_of(window) != s.process || class_of(window) != s.window_class) return TRUE;
            if (s.must_be_visible && !IsWindowVisible(window)) return TRUE;
            s.found = window;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

LRESULT send(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0) {
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG returns at once for a hung tool; a failed or timed-out send gives -1, which
    // the callers read as no count and no length.
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, send_timeout_ms, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// Lines of a combo box's or a list box's list, through the count, length and text messages.
std::vector<std::wstring> lines_of(HWND window, UINT count_message, UINT length_message, UINT text_message) {
    std::vector<std::wstring> lines;
    const LRESULT count = send(window, count_message);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = send(window, length_message, i);
        // The extra character holds the terminating null; a length of -1 (an error, or a failed
        // send) gives an empty line, and an empty line is never fetched.
        std::wstring line(length < 0 ? 0 : static_cast<std::size_t>(length) + 1, L'\0');
        if (length > 0) send(window, text_message, i, reinterpret_cast<LPARAM>(line.data()));
        // Cuts at the first null, so a line whose text shrank between the two messages keeps only
        // what was written.
        line.resize(wcslen(line.c_str()));
        lines.push_back(line);
    }
    return lines;
}

bool is_at_place(HWND window, HWND parent, const layout_row& row) {
    RECT rect;
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates; mapping both corners into the parent's client area
    // makes them comparable with the layout table.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    // A combo box's closed height follows its font; its place and width are fixed.
    const bool height_fixed = row.kind != control_kind::combo_box;
    return rect.left == row.left && rect.top == row.top && rect.right - rect.left == row.width &&
           (!height_fixed || rect.bottom - rect.top == row.height);
}

bool is_group_box(HWND window) {
    // Group boxes are windows of the Button class; only the type bits of the style tell them from
    // push buttons.
    return (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

}  // namespace

temp_folder::temp_folder(std::wstring_view name) {
    // The counter and the test process id keep the folders of one run, and of runs side by side,
    // apart; the base folder is the one removed, so the named folder inside it may contain spaces
    // or Chinese.
    static int counter = 0;
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    base_ = path(temp) / (L"cd-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(++counter));
    root_ = base_ / path(name);
    std::filesystem::create_directories(root_);
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    // Errors are ignored, so a file still held open leaves the folder behind instead of failing
    // the test.
    std::filesystem::remove_all(base_, ignored);
}

path built_file(std::wstring_view name) {
    // 32768 characters is the longest path the system allows, so the test executable's own path
    // fits; the built files lie beside it.
    wchar_t self[32768];
    GetModuleFileNameW(nullptr, self, 32768);
    return path(self).parent_path() / path(name);
}

void write_file(const path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    // Written in binary so that CR LF pairs and byte-order marks are kept as given; an existing
    // file is replaced.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<path, std::string> files_below(const path& folder) {
    std::map<path, std::string> files;
    // Each path below maps to its bytes, or a marker for folders, so two calls compare equal only
    // when no file was added, removed or changed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path()] = entry.is_regular_file() ? read_file(entry.path()) : "<directory>";
    return files;
}

path copy_stand_in_server(const path& folder, const std::wstring& name) {
    std::filesystem::copy_file(built_file(L"stand_in_server.exe"), folder / name);
    return folder / name;
}

// Works only where kernel32 exports wine_get_unix_file_name: the Unix path is rebuilt on the Z:
// drive as a second Windows name for the same folder; elsewhere nothing is returned.
std::optional<path> other_name_of(const path& folder) {
    using unix_name_of = char*(CDECL*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<unix_name_of>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unix_name) return std::nullopt;
    char* name = unix_name(folder.c_str());
    if (!name) return std::nullopt;
    std::string text = name;
    // The Unix name comes from the process heap and is freed there once it has been copied.
    HeapFree(GetProcessHeap(), 0, name);
    // C: is the prefix's dosdevices/c:, a link to its drive_c.
    const std::string drive_c = "/dosdevices/c:/";
    if (const auto at = text.find(drive_c); at != std::string::npos) text.replace(at, drive_c.size(), "/drive_c/");
    std::wstring z = L"Z:";
    // Each byte becomes one wide character, so only an ASCII path comes through unchanged.
    for (char c : text) z += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path(z);
}

void lay_out_server_root(const path& folder, bool with_server_executable) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(built_file(L"ConanDeploy.exe"), folder / L"ConanDeploy.exe");
    if (with_server_executable)
        copy_stand_in_server(folder, L"ConanSandboxServer.exe");
}

tool_process::tool_process(const path& exe, const path& current_directory, std::wstring_view arguments, HANDLE job) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command_line = L"\"" + exe.wstring() + L"\"";
    if (!arguments.empty()) command_line.append(L" ").append(arguments);
    // With a job, the process starts suspended and is resumed only after it has joined the job. On
    // failure, the error is kept for status() and info_ is zeroed, so the destructor and the waits
    // see no process.
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, job ? CREATE_SUSPENDED : 0, nullptr,
                        current_directory.c_str(), &startup, &info_)) {
        start_error_ = GetLastError();
        info_ = {};
        return;
    }
    if (!job) return;
    AssignProcessToJobObject(job, info_.hProcess);
    ResumeThread(info_.hThread);
}

tool_process::~tool_process() {
    if (!info_.hProcess) return;
    // Only a tool that is still running is terminated; the wait gives it time to end before the
    // test folder is removed.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

HWND tool_process::main_window() const { return top_level_window(id(), main_window_class, false); }

std::optional<message_box> tool_process::open_message_box() const {
    // #32770 is the system dialog class that message boxes use; only a visible one counts.
    const HWND box = top_level_window(id(), L"#32770", true);
    if (!box) return std::nullopt;
    const HWND main = main_window();
    // Control 0xFFFF is the box's message text; the main window's state is read while the box is
    // up.
    return message_box{box, window_text(box), window_text(GetDlgItem(box, 0xFFFF)),
                       main && IsWindowVisible(main), main && IsWindowEnabled(main)};
}

std::optional<message_box> tool_process::wait_for_message_box(DWORD timeout_ms) const {
    std::optional<message_box> box;
    // Assigning inside the predicate keeps the last result seen, so a timeout returns nothing.
    wait_until([&] { return (box = open_message_box()).has_value(); }, timeout_ms);
    return box;
}

HWND tool_process::wait_for_shown_window(DWORD timeout_ms) const {
    HWND window = nullptr;
    wait_until([&] { return (window = main_window()) && IsWindowVisible(window); }, timeout_ms);
    // Checked again after the wait, so a window that exists but never showed gives null.
    return window && IsWindowVisible(window) ? window : nullptr;
}

std::optional<DWORD> tool_process::wait_for_exit(DWORD timeout_ms) const {
    if (!info_.hProcess || WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

// Text for failure messages, telling why the tool gave no window.
std::wstring tool_process::status() const {
    if (!info_.hProcess) return L"not started, error " + std::to_wstring(start_error_);
    if (const auto code = wait_for_exit(0)) return L"ended with exit code " + std::to_wstring(*code);
    struct search {
        DWORD process;
        std::wstring windows;
    } s{id(), L"running; its windows:"};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<search*>(context);
            if (process_of(window) == s.process)
                s.windows += L" " + class_of(window) + (IsWindowVisible(window) ? L" (shown)" : L" (hidden)");
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.windows;
}

// Started without arguments, the tool shows a box before its window; this presses OK and returns
// the window, or null when either step fails.
HWND start_past_startup_box(tool_process& tool) {
    const auto box = tool.wait_for_message_box();
    if (!box) return nullptr;
    if (!press_ok(*box)) return nullptr;
    return tool.wait_for_shown_window();
}

bool press_ok(const message_box& box) {
    // Posted rather than sent, because the box's own message loop would keep a send waiting;
    // success means the box's window is gone.
    PostMessageW(GetDlgItem(box.handle, IDOK), BM_CLICK, 0, 0);
    return wait_until([&] { return !IsWindow(box.handle); });
}

HWND find_control(HWND main_window, control name) {
    const layout_row& row = layout_of(name);
    // Controls inside a group are placed relative to that group, so the parent is found first,
    // recursively, up to the main window.
    const HWND parent = row.parent == control::窗口 ? main_window : find_control(main_window, row.parent);
    const wchar_t* window_class = win32_class_of(row.kind).name;
    if (!parent || !window_class) return nullptr;  // a timer has no window
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (class_of(child) != window_class || !is_at_place(child, parent, row)) continue;
        // Buttons and group boxes share one class, so the style must also agree with the row's
        // kind.
        if (class_of(child) == L"Button" && is_group_box(child) != (row.kind == control_kind::group_box))
            continue;
        return child;
    }
    return nullptr;
}

std::wstring window_text(HWND window) {
    const LRESULT length = send(window, WM_GETTEXTLENGTH);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

std::vector<std::wstring> combo_items(HWND combo) {
    return lines_of(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

std::vector<std::wstring> list_lines(HWND list) {
    return lines_of(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::wstring list_text(HWND list) {
    std::wstring text;
    for (const std::wstring& line : list_lines(list)) text += L"\n" + line;
    return text;
}

HWND focused_window(HWND main_window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Focus is kept per GUI thread, and this reads the focus of the tool's thread without
    // attaching to it.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void set_text(HWND control, const std::wstring& text) {
    send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

bool wait_for_lines(HWND list, std::size_t count, DWORD timeout_ms) {
    return wait_until([&] { return send(list, LB_GETCOUNT) == static_cast<LRESULT>(count); }, timeout_ms);
}

void drop_down(HWND combo) {
    // Opening and closing the list makes the tool act as it would before a real drop-down, such as
    // refreshing its process list.
    send(combo, CB_SHOWDROPDOWN, TRUE);
    send(combo, CB_SHOWDROPDOWN, FALSE);
}

std::vector<DWORD> processes_named(std::wstring_view name) {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, std::wstring(name).c_str()) == 0) ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

void end_process(DWORD id) {
    // A process that cannot be opened, or has already ended, is skipped.
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

void press_key(HWND main_window, WPARAM virtual_key) {
    HWND target = focused_window(main_window);
    if (!target) target = main_window;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_VSC);
    // The lParam carries a repeat count of 1 and the scan code in bits 16 to 23; the key-up also
    // sets bits 30 and 31, the previous-state and transition bits.
    PostMessageW(target, WM_KEYDOWN, virtual_key, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, virtual_key, 1 | (scan << 16) | (3u << 30));
}

running_tool::running_tool(std::wstring_view folder_name) : folder(folder_name) { lay_out_server_root(folder.root()); }

bool running_tool::shown(HWND main_window) {
    window = main_window;
    log = window ? find_control(window, control::日志框) : nullptr;
    return window != nullptr;
}

// Expects the start-up box that a start without arguments shows; start_with expects no box.
bool running_tool::start() {
    tool.emplace(folder.root() / L"ConanDeploy.exe", folder.root());
    return shown(start_past_startup_box(*tool));
}

bool running_tool::start_with(std::wstring_view arguments) {
    tool.emplace(folder.root() / L"ConanDeploy.exe", folder.root(), arguments);
    return shown(tool->wait_for_shown_window());
}

void write_batch(const path& file, std::initializer_list<std::string> lines) {
    std::string text = "@echo off\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    write_file(file, text);
}

DWORD server_process(std::wstring_view name, const path& folder, std::string_view user_dir) {
    DWORD found = 0;
    // Both user dirs are lowered before they are compared; the loop keeps going after a match so
    // that every handle is let go.
    for (watched_process& process : watched_processes(ascii(std::wstring(name)), {}, {}).value_or(std::vector<watched_process>{})) {
        const process_facts& facts = process.facts;
        if (!found && facts.executable && lies_in_folder(*facts.executable, folder.wstring()) && facts.user_dir &&
            to_lower_case(*facts.user_dir) == to_lower_case(user_dir))
            found = process.id;
        let_go(process.handle);
    }
    return found;
}

std::wstring unique_server_name() {
    static int count = 0;
    // The test process id and a counter make the name unique to each call and each run, so
    // processes from other tests do not match it.
    return L"StandIn" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++count) + L".exe";
}

// Each wide character is narrowed by truncation, so only ASCII text survives.
std::string ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// rfind from position 0 can match only at the start.
bool starts_with(const std::wstring& text, const std::wstring& start) { return text.rfind(start, 0) == 0; }

// Rounds now down to the whole minute and adds two minutes, or three from second 30 on, so the
// planned minute is always more than 90 seconds away: 10:15:20 gives 10:17 and 10:15:40 gives
// 10:18.
SYSTEMTIME minute_for_a_planned_restart() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER at{{file.dwLowDateTime, file.dwHighDateTime}};
    constexpr ULONGLONG second = 10000000;  // in 100 ns
    // Counting in FILETIME's 100 ns units lets the sum carry over hours and midnight.
    at.QuadPart -= (now.wSecond * 1000ull + now.wMilliseconds) * (second / 1000);
    at.QuadPart += (now.wSecond < 30 ? 2 : 3) * 60 * second;
    file = {at.LowPart, at.HighPart};
    SYSTEMTIME moment;
    FileTimeToSystemTime(&file, &moment);
    return moment;
}

std::wstring hh_mm(const SYSTEMTIME& t) {
    wchar_t text[8];
    // Zero-padded to the HH:MM form, such as 04:00.
    std::swprintf(text, 8, L"%02d:%02d", t.wHour, t.wMinute);
    return text;
}

std::wstring last_line(HWND log) {
    const auto lines = list_lines(log);
    return lines.empty() ? L"" : lines.back();
}

std::size_t count_lines_starting(HWND log, const std::wstring& start) {
    std::size_t count = 0;
    // A bool adds as 0 or 1.
    for (const std::wstring& line : list_lines(log)) count += starts_with(line, start);
    return count;
}

bool has_line_starting(HWND log, const std::wstring& start) { return count_lines_starting(log, start) > 0; }

}  // namespace e2e
