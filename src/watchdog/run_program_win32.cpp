// Starting a batch file beside the tool.
#include <windows.h>

#include "app/run_directory.h"
#include "app/shell.h"
#include "app/wide_text_win32.h"
#include "watchdog/watchdog.h"

// Through the system's cmd.exe, named relative to the tool's folder, which is the
// new process's current directory: no character of the folder's path passes
// through cmd's parser, which would expand a %NAME% pair in it, and cmd does not
// search the PATH for it. The batch file's %~dp0 is the tool's folder all the same.
// (/d: no AutoRun commands.) The names are the tool's own, all plain ASCII.
bool run_program(std::string_view batch_file) {
    if (!file_exists(path_beside_tool(batch_file))) return false;
    wchar_t system_folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system_folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring cmd = std::wstring(system_folder) + L"\\cmd.exe";
    std::wstring command_line = L"cmd.exe /d /c .\\" + widen(batch_file);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    const std::wstring folder = current_directory_for(run_directory());
    if (!CreateProcessW(cmd.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return false;
    // cmd has no window of its own to become idle, so an idle wait returns at once.
    // Waiting the same second at most for the batch file to end instead means that
    // a server it starts with "start" is running when the slot next looks: a short
    // interval does not restart it again while the first restart is under way.
    WaitForSingleObject(process.hProcess, 1000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
