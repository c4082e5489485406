// Ctrl+C into another program's console, as measured under Wine 8 and as Windows
// documents it: detach from any console, attach to the program's, raise Ctrl+C for
// every process on that console (group 0), detach again. The tool is on that
// console for the moment of the raise and gets the event itself, so its own
// handler takes it; a handler routine, unlike ignoring Ctrl+C outright, is not
// passed on to the processes the tool starts later, which must still be able to
// get Ctrl+C. Closing the console window is no substitute: that ends the program
// without its handler running.
#include <windows.h>

#include <algorithm>

#include "restarts/server_stop.h"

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

std::optional<std::vector<unsigned long>> raise_ctrl_c(unsigned long id) {
    static const bool handler_set = SetConsoleCtrlHandler(take_ctrl_c, TRUE);
    if (!handler_set) return std::nullopt;
    FreeConsole();
    if (!AttachConsole(id)) return std::nullopt;
    std::vector<DWORD> on_console(64);
    const DWORD count = GetConsoleProcessList(on_console.data(), static_cast<DWORD>(on_console.size()));
    on_console.resize(count <= on_console.size() ? count : 0);
    const bool raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    if (!raised) return std::nullopt;
    std::vector<unsigned long> reached(on_console.begin(), on_console.end());
    if (std::find(reached.begin(), reached.end(), id) == reached.end()) reached.push_back(id);
    return reached;
}
