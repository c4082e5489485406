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

namespace {

BOOL WINAPI take_ctrl_c(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

bool end_process(unsigned long id) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (!process) return false;
    const bool ended = TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

bool ask_to_end(unsigned long id) {
    static const bool handler_set = SetConsoleCtrlHandler(take_ctrl_c, TRUE);
    if (!handler_set) return false;
    FreeConsole();
    if (!AttachConsole(id)) return false;
    const bool raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    return raised;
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
