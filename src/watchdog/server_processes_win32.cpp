// Reading another process: its executable with QueryFullProcessImageNameW, its
// command line (for -userdir=) from its process parameters. Windows 8.1 and later
// give the command line to NtQueryInformationProcess (class 60) with no more than
// the limited query right, which an elevated server grants; Wine 8 answers that
// class with STATUS_INVALID_INFO_CLASS, and there the parameters are read out of
// the process's memory through its PEB.
#include <windows.h>
#include <winternl.h>

#include <cstdint>

#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "watchdog/server_processes.h"
#include "watchdog/watchdog.h"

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

void let_go(held_process& process) {
    if (process.handle) CloseHandle(process.handle);
    process.handle = nullptr;
}

std::optional<std::vector<watched_process>> watched_processes(std::string_view name, const restart_job& last_restart) {
    const std::optional<std::vector<unsigned long>> ids = process_ids_named(name);
    if (!ids) return std::nullopt;
    std::vector<watched_process> found;
    for (const unsigned long id : *ids) {
        watched_process& process = found.emplace_back();
        process.id = id;
        const HANDLE handle = open_for_reading(id);
        if (!handle) continue;
        process.handle.handle = handle;
        BOOL in_job = FALSE;
        process.facts.in_last_restart = last_restart.handle && IsProcessInJob(handle, last_restart.handle, &in_job) && in_job;
        process.facts.executable = executable_of(handle);
        if (const std::optional<std::wstring> command_line = command_line_of(handle))
            process.facts.user_dir = known_user_dir(narrow(*command_line));
    }
    return found;
}

std::wstring whole_folder(std::wstring_view tool_folder, std::string_view folder) {
    // The closing backslash keeps a bare drive ("D:") from naming its current directory.
    const std::wstring given = path_from(tool_folder, widen(folder)) + L"\\";
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring whole(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(given.c_str(), size, whole.data(), nullptr) : 0;
    if (length == 0 || length >= size) return given;
    whole.resize(length);
    if (whole.size() > 3 && whole.back() == L'\\') whole.pop_back();  // D:\ keeps its own
    return long_path(std::move(whole));
}
