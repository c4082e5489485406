// Reading another process: its executable with QueryFullProcessImageNameW, its
// command line (for -userdir=) from its process parameters. Windows 8.1 and later
// give the command line to NtQueryInformationProcess (class 60) with no more than
// the limited query right, which an elevated server grants; Wine 8 answers that
// class with STATUS_INVALID_INFO_CLASS, and there the parameters are read out of
// the process's memory through its PEB.
#include "watchdog/server_processes.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>

#include <algorithm>

#include "base/folder_identity_win32.h"
#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "watchdog/processes.h"

namespace {

using process_query = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
constexpr ULONG process_basic_information = 0, process_command_line_information = 60;

process_query process_information_query() {
    static const auto query = reinterpret_cast<process_query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    return query;
}

std::optional<std::wstring> command_line_through_peb(HANDLE process, process_query query) {
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process, process_basic_information, &basic, sizeof basic, nullptr) < 0 || !basic.PebBaseAddress)
        return std::nullopt;
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
        !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, nullptr))
        return std::nullopt;
    std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!text.empty() &&
        !ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(), text.size() * sizeof(wchar_t), nullptr))
        return std::nullopt;
    return text;
}

std::optional<std::wstring> command_line_of(HANDLE process) {
    const process_query query = process_information_query();
    if (!query) return std::nullopt;
    std::vector<std::byte> buffer(4096);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status =
            query(process, process_command_line_information, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status >= 0) {
            const auto& text = *reinterpret_cast<const UNICODE_STRING*>(buffer.data());
            return std::wstring(text.Buffer, text.Length / sizeof(wchar_t));
        }
        if (needed <= buffer.size()) break;  // not a matter of room: the class is not known here
        buffer.resize(needed);
    }
    return command_line_through_peb(process, query);
}

// The long form of a path, where the file or folder exists.
std::wstring long_path(std::wstring path) {
    const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::wstring long_form(size, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), long_form.data(), size);
    if (length == 0 || length >= size) return path;
    long_form.resize(length);
    return long_form;
}

std::optional<std::wstring> executable_of(HANDLE process) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return long_path(std::move(path));
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() > 32768) return std::nullopt;
        path.resize(path.size() * 2);
    }
}

HANDLE open_for_reading(unsigned long id) {
    constexpr DWORD needed = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
    if (const HANDLE process = OpenProcess(needed | PROCESS_VM_READ, FALSE, id)) return process;
    return OpenProcess(needed, FALSE, id);
}

}  // namespace

bool still_runs(const held_process& process) {
    return process.handle && WaitForSingleObject(process.handle, 0) == WAIT_TIMEOUT;
}

unsigned long id_of(const held_process& process) { return process.handle ? GetProcessId(process.handle) : 0; }

std::optional<process_end> end_of(const held_process& process) {
    DWORD code = 0;
    if (!process.handle || !GetExitCodeProcess(process.handle, &code)) return std::nullopt;
    FILETIME created, ended, kernel, user, now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    std::uint64_t ms_ago = 0;
    if (GetProcessTimes(process.handle, &created, &ended, &kernel, &user) && ticks(now) > ticks(ended))
        ms_ago = (ticks(now) - ticks(ended)) / 10'000;
    return process_end{code, ms_ago};
}

void let_go(held_process& process) {
    if (process.handle) CloseHandle(process.handle);
    process.handle = nullptr;
}

std::vector<unsigned long> recorded_process_ids(const restart_job& job) {
    if (!job.handle) return {};
    // Room for a batch file's cmd, its helpers and the server's two processes, and more.
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids{};
    ids.list.NumberOfAssignedProcesses = 64;
    if (!QueryInformationJobObject(job.handle, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return {};
    return {ids.list.ProcessIdList, ids.list.ProcessIdList + ids.list.NumberOfProcessIdsInList};
}

std::optional<std::vector<watched_process>> watched_processes(std::string_view name, const restart_job& last_restart,
                                                             const slot_server& wanted) {
    const std::optional<std::vector<unsigned long>> ids = process_ids_named(name);
    if (!ids) return std::nullopt;
    // The job's own list: IsProcessInJob wants more than the limited query right
    // under Wine, and the slot would never learn its server from its restart.
    const std::vector<unsigned long> in_job = recorded_process_ids(last_restart);
    std::vector<watched_process> found;
    for (const unsigned long id : *ids) {
        watched_process& process = found.emplace_back();
        process.id = id;
        process.facts.in_last_restart = std::ranges::find(in_job, id) != in_job.end();
        const HANDLE handle = open_for_reading(id);
        if (!handle) {
            process.facts.unreadable = "无法打开进程,错误代码 " + std::to_string(GetLastError());
            continue;
        }
        process.handle.handle = handle;
        process.facts.executable = executable_of(handle);
        const std::optional<std::wstring>& file = process.facts.executable;
        if (!file) process.facts.unreadable = "无法读取程序路径";
        // Only where the path does not tell: a folder on a share may be slow to open.
        if (file && wanted.folder_identity && !lies_in_folder(*file, *wanted.folder))
            process.facts.root_identity =
                folder_identity(server_root_of(std::wstring_view(*file).substr(0, file->find_last_of(L"\\/"))));
        if (const std::optional<std::wstring> command_line = command_line_of(handle))
            process.facts.user_dir = known_user_dir(narrow(*command_line));
        else if (process.facts.unreadable.empty())
            process.facts.unreadable = "无法读取命令行";
    }
    return found;
}

std::wstring whole_folder(std::wstring_view base_folder, std::wstring_view folder) {
    // The closing backslash keeps a bare drive ("D:") from naming its current directory.
    // A drive's root (\, D:\) has its own, and a second would make \ a share's start.
    std::wstring given = path_from(base_folder, folder);
    if (!given.ends_with(L'\\') && !given.ends_with(L'/')) given += L'\\';
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring whole(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(given.c_str(), size, whole.data(), nullptr) : 0;
    if (length == 0 || length >= size) return given;
    whole.resize(length);
    if (whole.size() > 3 && whole.back() == L'\\') whole.pop_back();  // D:\ keeps its own
    return long_path(std::move(whole));
}
