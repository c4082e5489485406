/*
 * Opens the folder by handle, asking no access and using backup semantics so that a directory
 * opens, then names it by its volume serial number and file id as hex text, preferring the 128-bit
 * id and falling back to the 64-bit index.
 */
#include "base/folder_identity_win32.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "base/run_directory.h"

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
        // Bytes go out last first, so the id reads as one hex number: 16 digits, a dash, then up
        // to 32 more, which fits the 72 units.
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
        // Low byte first, which matches that order: an index of 0x1A2B prints as 0000000000001a2b.
        for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(index >> (8 * i));
        named(information.dwVolumeSerialNumber, bytes, sizeof bytes);
    }
    CloseHandle(handle);
    return identity;
}
