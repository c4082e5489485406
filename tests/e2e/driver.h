// The end-to-end driver: lays out a server folder, starts the real ConanDeploy.exe
// in it and works its window from outside, through the messages an operator's
// mouse and keyboard would cause. Every wait is bounded; only processes this
// driver started are ever stopped.
#pragma once

#include <windows.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/layout.h"

namespace e2e {

using std::filesystem::path;

constexpr DWORD default_timeout_ms = 20000;

// Polls the condition every 10 ms until it holds or the time is up.
template <class Condition>
bool wait_until(Condition condition, DWORD timeout_ms = default_timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
}

// A fresh folder under the temporary folder, removed with all it holds.
class temp_folder {
public:
    explicit temp_folder(std::wstring_view name = L"server");
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    const path& root() const { return root_; }

private:
    path base_, root_;
};

// Beside the driver's own executable: ConanDeploy.exe, stand_in_server.exe.
path built_file(std::wstring_view name);
// The stand-in server copied into the folder under the name; returns the copy.
path copy_stand_in_server(const path& folder, const std::wstring& name);

void write_file(const path& file, std::string_view bytes);
std::string read_file(const path& file);

// Every file below the folder with its bytes, for "nothing was written" checks.
std::map<path, std::string> files_below(const path& folder);

// The same folder by another path: under Wine, through the Z: drive that maps the
// Unix root. Nothing elsewhere. (The folder's name must be ASCII.)
std::optional<path> other_name_of(const path& folder);

// A server root: the tool, and the stand-in as ConanSandboxServer.exe unless asked not to.
void lay_out_server_root(const path& folder, bool with_server_executable = true);

struct message_box {
    HWND handle{};
    std::wstring title, text;
    bool main_window_visible = false;  // when the box was found
    bool main_window_enabled = false;  // task-modal: the box disables it
};

// A running ConanDeploy.exe, terminated at the end if it is still running.
class tool_process {
public:
    // Started inside the job, when one is given, as a scheduled task starts it.
    tool_process(const path& exe, const path& current_directory, std::wstring_view arguments = {},
                 HANDLE job = nullptr);
    ~tool_process();
    tool_process(const tool_process&) = delete;
    tool_process& operator=(const tool_process&) = delete;

    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    HWND main_window() const;  // null until created, and after it is gone
    std::optional<message_box> wait_for_message_box(DWORD timeout_ms = default_timeout_ms) const;
    std::optional<message_box> open_message_box() const;
    // Waits for the window to be shown after the start-up box; null on time-out.
    HWND wait_for_shown_window(DWORD timeout_ms = default_timeout_ms) const;
    // The exit code, or nothing when the process is still running at the time-out.
    std::optional<DWORD> wait_for_exit(DWORD timeout_ms = default_timeout_ms) const;
    // For a failure's message: not started, ended with its exit code, or running
    // with its top-level windows.
    std::wstring status() const;

private:
    PROCESS_INFORMATION info_{};
    DWORD start_error_ = 0;
};

// Starts the tool, answers the start-up box and returns the shown window.
HWND start_past_startup_box(tool_process& tool);

// Clicks the box's OK button and waits until the box is gone; false if it stays.
bool press_ok(const message_box& box);

// A control of the main window found by the class and place its layout row gives.
HWND find_control(HWND main_window, control name);

std::wstring window_text(HWND window);
std::vector<std::wstring> combo_items(HWND combo);
std::vector<std::wstring> list_lines(HWND list);
// Every line of a list box, one a line: what a failure message shows of the log
// (a printed vector stops after 32 lines).
std::wstring list_text(HWND list);
HWND focused_window(HWND main_window);

// Sets an edit box's or a combo box's text, as typing or pasting would.
void set_text(HWND control, const std::wstring& text);

// Clicks a push button.
void click(HWND button);

// Waits until the list has that many lines; false on time-out.
bool wait_for_lines(HWND list, std::size_t count, DWORD timeout_ms = default_timeout_ms);

// Opens a combo box's list and closes it again, as a click on its arrow would.
void drop_down(HWND combo);

// The IDs of the running processes of that executable name (letter case ignored).
std::vector<DWORD> processes_named(std::wstring_view name);

// The id of the running process of the name whose executable lies in the folder
// and whose -userdir= is the one given (letter case folded); 0 when none runs.
DWORD server_process(std::wstring_view name, const path& folder, std::string_view user_dir = "");

// Ends a process that a test caused to start (by a batch file the tool ran), by its ID.
void end_process(DWORD id);

// A batch file beside the tool: "@echo off", then the lines, each ended by CR LF.
void write_batch(const path& file, std::initializer_list<std::string> lines);

// A stand-in server's name that no other process has.
std::wstring unique_server_name();

// The text's characters as bytes; for ASCII names.
std::string ascii(const std::wstring& text);

bool starts_with(const std::wstring& text, const std::wstring& start);

// Ends every process of the name left running by a batch file the tool ran.
struct processes_ended_at_exit {
    std::wstring name;
    ~processes_ended_at_exit() {
        for (DWORD id : processes_named(name)) end_process(id);
    }
};

// The local time of the next whole minute at least 90 s away, for a restart
// planned with the real clock: its 1-minute warning still lies ahead once the
// tool has started.
SYSTEMTIME minute_for_a_planned_restart();

// "04:00", as /restartN takes a time.
std::wstring hh_mm(const SYSTEMTIME& t);

// A server folder with the tool in it (and the stand-in server), and the tool once
// started there.
struct running_tool {
    temp_folder folder;
    std::optional<tool_process> tool;
    HWND window = nullptr;
    HWND log = nullptr;

    explicit running_tool(std::wstring_view folder_name = L"server");
    bool start();  // answers the start-up box; false when no window shows
    // With switches there is no start-up box: the window shows at once.
    bool start_with(std::wstring_view arguments);
    HWND operator[](control name) const { return find_control(window, name); }

private:
    bool shown(HWND main_window);
};

// The log's last line; empty when it has none.
std::wstring last_line(HWND log);

// How many of the log's lines start so; whether one does.
std::size_t count_lines_starting(HWND log, const std::wstring& start);
bool has_line_starting(HWND log, const std::wstring& start);

// A key press posted to the control that has the focus, as the keyboard delivers it.
void press_key(HWND main_window, WPARAM virtual_key);

}  // namespace e2e
