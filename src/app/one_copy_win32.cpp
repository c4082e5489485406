#include "app/one_copy_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>

#include "app/window_win32.h"
#include "base/message_box.h"
#include "base/folder_identity_win32.h"
#include "base/run_directory.h"

namespace {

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

// The other copy's window, restored and in front; it may still be at its start-up
// box, hidden. Looked for during two seconds: the other copy may be starting too.
// False when there is none to be found, as where it runs in another user's
// session or as a task in session 0.
bool bring_to_front(const std::wstring& key) {
    window_search search{key, nullptr};
    for (int look = 0; look < 20 && !search.found; ++look) {
        if (look > 0) Sleep(100);
        EnumWindows(find_window_of_folder, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.found) return false;
    if (!IsWindowVisible(search.found)) return true;
    if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
    SetForegroundWindow(search.found);
    return true;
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
    if (!bring_to_front(key))
        show_message("ConanDeploy已在此文件夹运行,但无法切换到它的窗口(可能在另一个用户的会话中)");
    return false;
}
