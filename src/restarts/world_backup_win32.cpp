// Copying the world, on a worker thread: a world of gigabytes must not hold the
// window.
#include <windows.h>

#include <algorithm>

#include "base/wide_text_win32.h"
#include "restarts/world_backup.h"

namespace {

struct listed_file {
    std::wstring name;
    std::uint64_t size;
};

// The files (or, with folders, the folders) directly in the folder.
std::vector<listed_file> listing(const std::wstring& folder, bool folders) {
    std::vector<listed_file> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        const bool is_folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        const std::wstring_view name = entry.cFileName;
        if (is_folder != folders || name == L"." || name == L"..") continue;
        found.push_back({entry.cFileName, (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow});
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

// A folder of the tool's own making: its files, then itself.
void remove_backup_folder(const std::wstring& folder) {
    for (const listed_file& file : listing(folder, false)) DeleteFileW((folder + L"\\" + file.name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// The listed files' names.
std::vector<std::wstring> names_of(const std::vector<listed_file>& files) {
    std::vector<std::wstring> names;
    for (const listed_file& file : files) names.push_back(file.name);
    return names;
}

std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

// Copies the file and flushes the copy to the disk.
bool copy_flushed(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
    const HANDLE copy = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(copy);
    CloseHandle(copy);
    return flushed;
}

// The bytes free to the caller on the drive of the folder, asked of the folder or,
// where it could not be made, of its nearest existing parent; never of "\" or "",
// which name the current drive. With its closing backslash, which a shared folder
// needs. Nothing when none answers.
std::optional<std::uint64_t> free_bytes_at(std::wstring folder) {
    for (;;) {
        ULARGE_INTEGER available{};
        if (GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, nullptr, nullptr)) return available.QuadPart;
        const std::size_t parent_end = folder.find_last_of(L"\\/");
        if (parent_end == std::wstring::npos || parent_end < 2) return std::nullopt;
        folder.resize(parent_end);
    }
}

// A virus scanner or an indexer may hold the new folder for a moment.
bool rename_within_10_seconds(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        Sleep(250);
    }
    return false;
}

backup_outcome back_up_world(const backup_request& request) {
    const auto failed = [](std::string reason) { return backup_outcome{false, std::move(reason)}; };
    const std::wstring& saved_folder = request.saved_folder;
    const DWORD attributes = GetFileAttributesW(saved_folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failed("找不到存档文件夹 " + narrow(saved_folder));
    const std::vector<listed_file> files = listing(saved_folder, false);
    const std::vector<std::wstring> world = world_files(names_of(files));
    if (world.empty()) return failed("存档文件夹里没有.db存档文件");
    std::uint64_t total = 0;
    for (const listed_file& file : files)
        if (std::ranges::find(world, file.name) != world.end()) total += file.size;

    const std::wstring& backups = request.backups_folder;
    const std::wstring name = backup_folder_name(request.planned);
    const std::string shown = request.shown_folder + "\\" + narrow(name);
    const std::wstring final_folder = backups + L"\\" + name, partial = final_folder + L".partial";
    // ConanDeployBackups, then the world's folder below it.
    CreateDirectoryW(backups.substr(0, backups.find_last_of(L'\\')).c_str(), nullptr);
    CreateDirectoryW(backups.c_str(), nullptr);
    // The copy, and as much again left for the server to grow its files; asked of
    // the drive the copy goes to, which an absolute -userdir= puts apart from the world.
    const std::optional<std::uint64_t> available = free_bytes_at(backups);
    if (available && *available < 2 * total)
        return failed("磁盘空间不足,需要" + megabytes(2 * total) + ",可用" + megabytes(*available));
    if (GetFileAttributesW(final_folder.c_str()) != INVALID_FILE_ATTRIBUTES) return failed("备份文件夹已存在 " + shown);
    // Left by a copy that the tool's end cut short.
    for (const listed_file& folder : listing(backups, true))
        if (is_partial_backup_name(folder.name)) remove_backup_folder(backups + L"\\" + folder.name);
    if (!CreateDirectoryW(partial.c_str(), nullptr)) return failed("无法创建备份文件夹 " + shown);
    for (const std::wstring& file : world) {
        if (copy_flushed(saved_folder + L"\\" + file, partial + L"\\" + file)) continue;
        const DWORD error = GetLastError();
        remove_backup_folder(partial);
        return failed("复制" + narrow(file) + "失败(错误" + std::to_string(error) + ")");
    }
    if (!rename_within_10_seconds(partial, final_folder)) {
        remove_backup_folder(partial);
        return failed("无法完成备份文件夹 " + shown);
    }
    std::vector<std::wstring> kept;
    for (const listed_file& folder : listing(backups, true)) kept.push_back(folder.name);
    for (const std::wstring& old : backups_to_remove(kept, static_cast<std::size_t>(request.keep), name))
        remove_backup_folder(backups + L"\\" + old);
    return {true, shown};
}

}  // namespace

std::optional<std::int64_t> seconds_since_world_written(const std::wstring& saved_folder) {
    // A listing's times can lag behind a file that is held open; the file's own do not.
    std::optional<ULONGLONG> latest;
    for (const std::wstring& name : world_files(names_of(listing(saved_folder, false)))) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW((saved_folder + L"\\" + name).c_str(), GetFileExInfoStandard, &data)) continue;
        const ULONGLONG written = (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
        latest = std::max(latest.value_or(0), written);
    }
    if (!latest) return std::nullopt;
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    const ULONGLONG now = (ULONGLONG{now_time.dwHighDateTime} << 32) | now_time.dwLowDateTime;
    return now > *latest ? static_cast<std::int64_t>((now - *latest) / 10'000'000) : 0;
}

std::shared_ptr<backup_work> start_backup(backup_request request) {
    return backup_work::start([request = std::move(request)] { return back_up_world(request); },
                              [](std::string why) { return backup_outcome{false, std::move(why)}; });
}
