// The process snapshot.
#include <windows.h>
#include <tlhelp32.h>

#include "base/wide_text_win32.h"
#include "watchdog/process_name.h"
#include "watchdog/watchdog.h"

namespace {

// Walks a processes-only snapshot, handing each executable name (code page 936)
// to the visitor until it returns true. False when the snapshot or a step fails.
template <class Visitor>
bool walk_processes(Visitor visit) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool more = Process32FirstW(snapshot, &entry);
    while (more && !visit(narrow(entry.szExeFile))) more = Process32NextW(snapshot, &entry);
    const bool complete = more || GetLastError() == ERROR_NO_MORE_FILES;
    CloseHandle(snapshot);
    return complete;
}

}  // namespace

std::optional<bool> is_process_running(std::string_view name, bool case_sensitive) {
    bool found = false;
    const bool complete = walk_processes([&](const std::string& entry_name) {
        return found = process_name_matches(entry_name, name, case_sensitive);
    });
    if (found) return true;
    if (!complete) return std::nullopt;
    return false;
}

std::optional<std::vector<std::string>> system_process_list() {
    std::vector<std::string> names;
    if (!walk_processes([&](const std::string& name) {
            names.push_back(name);
            return false;
        }))
        return std::nullopt;
    return names;
}
