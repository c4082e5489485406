// Ctrl+C into another program's console, as measured under Wine 8 and as Windows
// documents it: detach from any console, attach to the program's, raise Ctrl+C for
// every process on that console (group 0), detach again. The tool is on that
// console for the moment of the raise and gets the event itself, so its own
// handler takes it; a handler routine, unlike ignoring Ctrl+C outright, is not
// passed on to the processes the tool starts later, which must still be able to
// get Ctrl+C. Closing the console window is no substitute: that ends the program
// without its handler running.
#include <windows.h>

#include <cstdlib>

#include "watchdog/server_stop.h"
#include "watchdog/watchdog.h"

namespace {

BOOL WINAPI take_ctrl_c(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

void end_process(unsigned long id) {
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

bool raise_ctrl_c_in_console_of(unsigned long id) {
    static const bool handler_set = SetConsoleCtrlHandler(take_ctrl_c, TRUE);
    if (!handler_set) return false;
    FreeConsole();
    if (!AttachConsole(id)) return false;
    const bool raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    return raised;
}

}  // namespace

void ask_processes_to_end(std::string_view name) {
    for (const unsigned long id : process_ids_named(name))
        if (!raise_ctrl_c_in_console_of(id)) end_process(id);
}

void end_processes(std::string_view name) {
    for (const unsigned long id : process_ids_named(name)) end_process(id);
}

int stop_grace_seconds() {
    static const int grace = [] {
        wchar_t text[16] = {};
        const DWORD length = GetEnvironmentVariableW(L"CONANDEPLOY_STOP_GRACE_SECONDS", text, 16);
        const int seconds = length > 0 && length < 16 ? _wtoi(text) : 0;
        return seconds > 0 ? seconds : 120;
    }();
    return grace;
}
