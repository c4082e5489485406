// The program's entry: the run directory becomes the current directory and is
// claimed for this copy, the window is built hidden, the created event runs the
// start-up check (its message boxes stand alone on the screen), then the window is
// shown, the slots the command line names are started, and the loop runs.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/command_line.h"
#include "app/controls.h"
#include "app/controls_win32.h"
#include "app/events.h"
#include "app/log.h"
#include "app/one_copy_win32.h"
#include "app/run_directory.h"
#include "app/shell.h"
#include "app/wide_text_win32.h"
#include "app/window_win32.h"
#include "settings/settings.h"

namespace {

std::wstring the_run_directory;
std::vector<std::wstring> the_arguments;
// The slots the command line asks for, once the start-up check has accepted it.
std::array<std::optional<slot_request>, slot_table.size()> requested_slots;

std::vector<std::wstring> command_line_arguments() {
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) return {};
    std::vector<std::wstring> arguments(list + std::min(count, 1), list + count);  // without the program's own name
    LocalFree(list);
    return arguments;
}

// The whole path, however long: a cut path would point at another folder.
std::wstring module_file_name() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Switches that can be used take the notice box's place: nobody may be there to
// answer it. A command line that cannot be used gets its own box there instead,
// and the tool runs as if it had none.
void check_server_root() {
    if (!file_exists(path_beside_tool("ConanSandboxServer.exe"))) {
        show_message("未找到ConanSandboxServer.exe，请将本程序放置服务端根目录!");
        close_main_window();
        return;
    }
    if (the_arguments.empty()) return show_message("为避免带来不必要的麻烦,请仔细阅读使用说明!");
    const auto parsed = parse_command_line(the_arguments);
    if (const auto* unusable = std::get_if<std::wstring>(&parsed))
        return show_message(unusable_command_line_message(narrow(*unusable)));
    const command_line& line = std::get<command_line>(parsed);
    if (line.log_file && !start_log_file(path_from(the_run_directory, *line.log_file)))
        return show_message(unusable_command_line_message(narrow(*line.log_file)));
    requested_slots = line.slots;
}

// Each slot the command line names is started as a press of its button starts it:
// the same checks, the same refusal boxes, the same start line.
void start_requested_slots() {
    for (std::size_t row = 0; row < slot_table.size(); ++row) {
        const auto& request = requested_slots[row];
        if (!request || !IsWindow(handle_of(control::窗口))) continue;  // closed during a refusal box
        write_text(slot_table[row].process_list, narrow(request->name));
        write_text(slot_table[row].interval_list, narrow(request->seconds));
        raise_event(slot_table[row].button, event::clicked);
    }
}

}  // namespace

const std::wstring& run_directory() { return the_run_directory; }

std::wstring path_beside_tool(std::string_view name) { return path_beside(the_run_directory, widen(name)); }

bool file_exists(const std::wstring& name) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

void main_window_created() {
    check_server_root();
    load_settings();  // whatever the check found; a queued close comes after it
}

int program_start() {
    the_run_directory = run_directory_of(module_file_name());
    SetCurrentDirectoryW(current_directory_for(the_run_directory).c_str());
    if (!claim_server_folder(the_run_directory)) return 0;
    the_arguments = command_line_arguments();

    const HWND window = build_main_window(GetModuleHandleW(nullptr));
    if (!window) {
        show_message("程序窗口创建失败!");
        return -1;
    }
    release_events();
    raise_event(control::窗口, event::created);
    if (!IsWindow(window)) return 0;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetFocus(handle_of(control::服务器名称输入框));
    start_requested_slots();
    return run_message_loop(window);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return program_start(); }
