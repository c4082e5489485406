// The running processes' names, from the system's own process list: one call of
// NtQuerySystemInformation gives every process in one buffer. The tool-help
// snapshot is built from the same call and then copied into a section that the
// caller walks entry by entry: under Wine that is several times the work, each
// step a round trip to the wineserver. Names come in the system's order.
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <vector>

#include "base/wide_text_win32.h"
#include "watchdog/process_name.h"
#include "watchdog/processes.h"

namespace {

using query_function = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
constexpr NTSTATUS status_info_length_mismatch = static_cast<NTSTATUS>(0xC0000004);

// Resolved once: ntdll is in every process, and no import of it is linked.
query_function system_query() {
    static const auto query = reinterpret_cast<query_function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    return query;
}

// The system's list, in a buffer grown until it fits; nothing when the call fails.
// The list changes between calls, so the buffer is given room to spare.
bool query_process_list(std::vector<std::byte>& buffer) {
    const query_function query = system_query();
    if (!query) return false;
    if (buffer.empty()) buffer.resize(64 * 1024);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status =
            query(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status != status_info_length_mismatch) return status >= 0;
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + needed / 4));
    }
}

// The idle process has no image name; the snapshot calls it so.
constexpr wchar_t idle_process_name[] = L"[System Process]";

// Hands each executable name (code page 936) and process id to the visitor until
// it returns true. False when the list cannot be had.
template <class Visitor>
bool walk_processes(Visitor visit) {
    // Kept between calls on the window's thread: no allocation at a tick once grown.
    static std::vector<std::byte> buffer;
    if (!query_process_list(buffer)) return false;
    for (std::size_t at = 0;;) {
        const auto& entry = *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        const std::wstring_view name =
            entry.ImageName.Buffer ? std::wstring_view(entry.ImageName.Buffer, entry.ImageName.Length / sizeof(wchar_t))
                                   : std::wstring_view();
        const auto id = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(entry.UniqueProcessId));
        if (visit(narrow(name.empty() ? idle_process_name : name), id)) return true;
        if (entry.NextEntryOffset == 0) return true;
        at += entry.NextEntryOffset;
    }
}

}  // namespace

std::optional<bool> is_process_running(std::string_view name, bool case_sensitive) {
    bool found = false;
    if (!walk_processes([&](const std::string& entry_name, unsigned long) {
            return found = process_name_matches(entry_name, name, case_sensitive);
        }))
        return std::nullopt;
    return found;
}

std::optional<std::vector<std::string>> system_process_list() {
    std::vector<std::string> names;
    if (!walk_processes([&](const std::string& name, unsigned long) {
            names.push_back(name);
            return false;
        }))
        return std::nullopt;
    return names;
}

std::optional<std::vector<unsigned long>> process_ids_named(std::string_view name) {
    std::vector<unsigned long> ids;
    if (!walk_processes([&](const std::string& entry_name, unsigned long id) {
            if (process_name_matches(entry_name, name, false)) ids.push_back(id);
            return false;
        }))
        return std::nullopt;
    return ids;
}
