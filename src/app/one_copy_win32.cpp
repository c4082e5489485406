#include "app/one_copy_win32.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "app/run_directory.h"
#include "app/window_win32.h"

namespace {

std::wstring upper_case(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// A folder's path can be longer than a name may be: the mutex is named by a hash
// of it. Global, so that a copy another user started from the folder counts too.
std::wstring claim_name(const std::wstring& run_directory) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t unit : upper_case(run_directory)) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Global\\ConanDeploy-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// The folder of the process's executable, or nothing when it cannot be asked.
std::wstring run_directory_of_process(DWORD process_id) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process) return {};
    wchar_t image[32768];
    DWORD length = 32768;
    const bool known = QueryFullProcessImageNameW(process, 0, image, &length);
    CloseHandle(process);
    return known ? run_directory_of(std::wstring_view(image, length)) : std::wstring();
}

struct window_search {
    std::wstring folder;  // upper case
    HWND found;
};

BOOL CALLBACK find_window_of_folder(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<window_search*>(context);
    wchar_t window_class[64] = {};
    GetClassNameW(window, window_class, 64);
    if (std::wcscmp(window_class, main_window_class) != 0) return TRUE;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (upper_case(run_directory_of_process(process_id)) != search.folder) return TRUE;
    search.found = window;
    return FALSE;
}

// The other copy's window, once it shows; it may still be at its start-up box.
void bring_to_front(const std::wstring& run_directory) {
    window_search search{upper_case(run_directory), nullptr};
    EnumWindows(find_window_of_folder, reinterpret_cast<LPARAM>(&search));
    if (!search.found || !IsWindowVisible(search.found)) return;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
}

}  // namespace

bool claim_server_folder(const std::wstring& run_directory) {
    // Kept open for the whole run: the one handle the tool holds from start to end.
    const HANDLE claim = CreateMutexW(nullptr, FALSE, claim_name(run_directory).c_str());
    const DWORD error = GetLastError();
    if (claim && error != ERROR_ALREADY_EXISTS) return true;
    if (!claim && error != ERROR_ACCESS_DENIED) return true;  // no claim to be had: run as before
    if (claim) CloseHandle(claim);
    bring_to_front(run_directory);
    return false;
}
