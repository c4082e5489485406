// The program's entry: the run directory becomes the current directory and is
// claimed for this copy, the window is built hidden, the created event runs the
// start-up check (its message boxes stand alone on the screen), then the window is
// shown, what the command line asks for is started, and the loop runs.
#include <windows.h>

#include "app/events.h"
#include "app/one_copy_win32.h"
#include "app/startup_win32.h"
#include "app/unattended_start.h"
#include "app/window_win32.h"
#include "base/controls_win32.h"
#include "base/log_file.h"
#include "base/message_box.h"
#include "base/run_directory.h"
#include "notices/notices.h"
#include "settings/load_settings.h"

namespace {

// False, with the box and the close queued, when the tool is not in a server's folder.
bool check_server_root() {
    if (file_exists(path_beside_tool("ConanSandboxServer.exe"))) return true;
    show_message("未找到ConanSandboxServer.exe，请将本程序放置服务端根目录!");
    close_main_window();
    return false;
}

}  // namespace

// Switches, or a settings file that starts a slot, take the notice box's place:
// nobody may be there to answer it.
void main_window_created() {
    if (check_server_root() && take_start_choices(command_line_arguments()))
        show_message("为避免带来不必要的麻烦,请仔细阅读使用说明!");
    load_settings();  // whatever the check found; a queued close comes after it
}

int program_start() {
    enter_run_directory();
    if (!claim_server_folder(run_directory())) return 0;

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
    start_unattended();
    const int exit_code = run_message_loop(window);
    finish_notices(3000);   // the messages still waiting, but no longer than that
    finish_log_file(2000);  // the lines still on their way, likewise
    return exit_code;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return program_start(); }
