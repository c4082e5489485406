// Copying the world, on a worker thread: a world of gigabytes must not hold the
// window.
#include <windows.h>

#include <algorithm>

#include "base/wide_text_win32.h"
#include "watchdog/world_backup.h"

namespace {

// One entry of a folder listing: its name without the folder, and its size in bytes, which the
// backup adds up to check free space.
struct listed_file {
    std::wstring name;
    std::uint64_t size;
};

// The files (or, with folders, the folders) directly in the folder.
std::vector<listed_file> listing(const std::wstring& folder, bool folders) {
    std::vector<listed_file> found;
    WIN32_FIND_DATAW entry;
    // The pattern folder\* lists every entry directly inside the folder; a folder that is missing
    // or cannot be read gives an empty list rather than an error.
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        const bool is_folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        const std::wstring_view name = entry.cFileName;
        // The attribute flag keeps files and folders apart, and the . and .. entries that each
        // search returns are skipped.
        if (is_folder != folders || name == L"." || name == L"..") continue;
        // The size arrives as two 32-bit halves, so the high half is shifted and joined: high 1
        // and low 0x40000000 give 5368709120 bytes.
        found.push_back({entry.cFileName, (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow});
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

// A folder of the tool's own making: its files, then itself.
void remove_backup_folder(const std::wstring& folder) {
    // RemoveDirectoryW removes only an empty folder, so the files are deleted first; a failure of
    // either call is not reported.
    for (const listed_file& file : listing(folder, false)) DeleteFileW((folder + L"\\" + file.name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// Rounds up to whole mebibytes: adding 2^20 - 1 before the shift makes 1 byte show as 1 MB and
// 1048577 bytes as 2 MB, so a nonzero need is not shown as 0 MB.
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

// Runs on the worker thread and returns false with the text to show at the first failure; on
// success it returns true with the new folder's name under the backups folder.
backup_outcome back_up_world(const std::wstring& saved_folder, const date_time& planned, std::size_t keep) {
    const auto failed = [](std::string reason) { return backup_outcome{false, std::move(reason)}; };
    const DWORD attributes = GetFileAttributesW(saved_folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failed("找不到存档文件夹 " + narrow(saved_folder));
    const std::vector<listed_file> files = listing(saved_folder, false);
    std::vector<std::wstring> names;
    for (const listed_file& file : files) names.push_back(file.name);
    // Only the names that world_files keeps are counted and copied; an empty pick stops the backup
    // before any folder is made.
    const std::vector<std::wstring> world = world_files(names);
    if (world.empty()) return failed("存档文件夹里没有.db存档文件");
    std::uint64_t total = 0;
    for (const listed_file& file : files)
        if (std::ranges::find(world, file.name) != world.end()) total += file.size;
    ULARGE_INTEGER available{};
    // When the free space cannot be read, the check is skipped and the copy goes ahead; the space
    // is measured on the saved folder's drive, where the backup is written.
    if (GetDiskFreeSpaceExW(saved_folder.c_str(), &available, nullptr, nullptr) && available.QuadPart < total)
        return failed("磁盘空间不足,需要" + megabytes(total) + ",可用" + megabytes(available.QuadPart));

    const std::wstring backups = saved_folder + L"\\" + std::wstring(backups_folder);
    const std::wstring name = backup_folder_name(planned);
    const std::string shown = narrow(std::wstring(backups_folder) + L"\\" + name);
    const std::wstring final_folder = backups + L"\\" + name, partial = final_folder + L".partial";
    // Its result is ignored because the folder is usually there already; a real failure shows up
    // when the .partial folder cannot be made.
    CreateDirectoryW(backups.c_str(), nullptr);
    if (GetFileAttributesW(final_folder.c_str()) != INVALID_FILE_ATTRIBUTES) return failed("备份文件夹已存在 " + shown);
    remove_backup_folder(partial);  // left by a copy that the tool's end cut short
    if (!CreateDirectoryW(partial.c_str(), nullptr)) return failed("无法创建备份文件夹 " + shown);
    for (const std::wstring& file : world) {
        // FALSE lets the copy replace a file of the same name; the error code is read before the
        // cleanup, whose calls could change it.
        if (CopyFileW((saved_folder + L"\\" + file).c_str(), (partial + L"\\" + file).c_str(), FALSE)) continue;
        const DWORD error = GetLastError();
        remove_backup_folder(partial);
        return failed("复制" + narrow(file) + "失败(错误" + std::to_string(error) + ")");
    }
    // The rename happens only after every file has been copied, so a folder without .partial holds
    // the whole world.
    if (!MoveFileW(partial.c_str(), final_folder.c_str())) {
        remove_backup_folder(partial);
        return failed("无法完成备份文件夹 " + shown);
    }
    std::vector<std::wstring> kept;
    for (const listed_file& folder : listing(backups, true)) kept.push_back(folder.name);
    // Pruning runs only after a success and lists every folder under the backups folder, the new
    // one included; backups_to_remove decides from keep which of them go.
    for (const std::wstring& old : backups_to_remove(kept, keep)) remove_backup_folder(backups + L"\\" + old);
    return {true, shown};
}

}  // namespace

// The task captures its own copies of the folder and the planned time, so it does not depend on
// the caller's arguments once the worker has started.
std::shared_ptr<backup_work> start_backup(const std::wstring& saved_folder, const date_time& planned, int keep) {
    return backup_work::start(
        [saved_folder, planned, keep] { return back_up_world(saved_folder, planned, static_cast<std::size_t>(keep)); },
        {false, "无法启动备份"});
}
