#include "app/one_copy_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>

#include "app/window_win32.h"
#include "base/log.h"
#include "base/run_directory.h"

namespace {

// What names the folder on its volume, whatever path reached it: a junction, a
// subst drive, a short 8.3 name or another letter case all give the same. The
// 128-bit id where the system has it (the 64-bit index is not unique on ReFS),
// the 64-bit index otherwise; an id of 0 or all ones names nothing.
std::optional<std::wstring> folder_identity(const std::wstring& folder) {
    const HANDLE handle = CreateFileW(current_directory_for(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::wstring> identity;
    const auto named = [&](unsigned long long volume, const unsigned char* id, std::size_t size) {
        const bool all_zero = std::all_of(id, id + size, [](unsigned char b) { return b == 0; });
        const bool all_ones = std::all_of(id, id + size, [](unsigned char b) { return b == 0xFF; });
        if (all_zero || all_ones) return;
        wchar_t text[72];
        int at = std::swprintf(text, 72, L"%016llx-", volume);
        for (std::size_t i = size; i-- > 0;) at += std::swprintf(text + at, 72 - at, L"%02x", id[i]);
        identity = text;
    };
    FILE_ID_INFO id_info{};
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id_info, sizeof id_info)) {
        named(id_info.VolumeSerialNumber, id_info.FileId.Identifier, sizeof id_info.FileId.Identifier);
    } else if (GetFileInformationByHandle(handle, &information)) {
        const unsigned long long index =
            (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
        unsigned char bytes[8];
        for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(index >> (8 * i));
        named(information.dwVolumeSerialNumber, bytes, sizeof bytes);
    }
    CloseHandle(handle);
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
