#include "app/one_copy_win32.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <optional>

#include "app/window_win32.h"
#include "base/run_directory.h"

namespace {

// What names the folder on its volume, whatever path reached it: a junction, a
// subst drive, a short 8.3 name or another letter case all give the same.
std::optional<std::wstring> folder_identity(const std::wstring& folder) {
    const HANDLE handle = CreateFileW(current_directory_for(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known) return std::nullopt;
    wchar_t identity[40];
    std::swprintf(identity, 40, L"%08lx-%08lx%08lx", information.dwVolumeSerialNumber, information.nFileIndexHigh,
                  information.nFileIndexLow);
    return identity;
}

// Where the system cannot tell the folder's identity, its path stands in for it,
// in upper case; hashed, since a path can be longer than a name may be.
std::wstring path_hash(const std::wstring& folder) {
    std::wstring upper = folder;
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t unit : upper) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ull;
    }
    wchar_t text[24];
    std::swprintf(text, 24, L"%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::wstring folder_key(const std::wstring& folder) { return folder_identity(folder).value_or(path_hash(folder)); }

// The folder of the process's executable, or nothing when it cannot be asked.
std::optional<std::wstring> run_directory_of_process(DWORD process_id) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process) return std::nullopt;
    wchar_t image[32768];
    DWORD length = 32768;
    const bool known = QueryFullProcessImageNameW(process, 0, image, &length);
    CloseHandle(process);
    if (!known) return std::nullopt;
    return run_directory_of(std::wstring_view(image, length));
}

struct window_search {
    std::wstring folder_key;
    HWND found;
};

BOOL CALLBACK find_window_of_folder(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<window_search*>(context);
    wchar_t window_class[64] = {};
    GetClassNameW(window, window_class, 64);
    if (std::wcscmp(window_class, main_window_class) != 0) return TRUE;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    const std::optional<std::wstring> folder = run_directory_of_process(process_id);
    if (!folder || folder_key(*folder) != search.folder_key) return TRUE;
    search.found = window;
    return FALSE;
}

// The other copy's window, once it shows; it may still be at its start-up box.
void bring_to_front(const std::wstring& key) {
    window_search search{key, nullptr};
    EnumWindows(find_window_of_folder, reinterpret_cast<LPARAM>(&search));
    if (!search.found || !IsWindowVisible(search.found)) return;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
}

}  // namespace

bool claim_server_folder(const std::wstring& run_directory) {
    const std::wstring key = folder_key(run_directory);
    // Global, so that a copy another user started from the folder counts too. Kept
    // open for the whole run.
    const HANDLE claim = CreateMutexW(nullptr, FALSE, (L"Global\\ConanDeploy-" + key).c_str());
    const DWORD error = GetLastError();
    if (claim && error != ERROR_ALREADY_EXISTS) return true;
    if (!claim && error != ERROR_ACCESS_DENIED) return true;  // no claim to be had: run as before
    if (claim) CloseHandle(claim);
    bring_to_front(key);
    return false;
}
