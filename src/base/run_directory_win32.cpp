/*
 * Reads the executable's full path, keeps its folder in a file-level string and makes that folder
 * current. enter_run_directory must run first, because run_directory and path_beside_tool read
 * that string and it stays empty until then.
 */
#include "base/run_directory.h"

#include <windows.h>

#include "base/wide_text_win32.h"

namespace {

std::wstring the_run_directory;

// The whole path, however long: a cut path would point at another folder.
std::wstring module_file_name() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // Zero means the call failed, and the empty path then gives an empty run directory.
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut, so the buffer doubles: 260
        // units, then 520, and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

void enter_run_directory() {
    the_run_directory = run_directory_of(module_file_name());
    SetCurrentDirectoryW(current_directory_for(the_run_directory).c_str());
}

const std::wstring& run_directory() { return the_run_directory; }

std::wstring path_beside_tool(std::string_view name) { return path_beside(the_run_directory, widen(name)); }

bool file_exists(const std::wstring& name) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}
