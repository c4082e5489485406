// Starting a batch file beside the tool, and for a slot's restart keeping a record
// of every process it started: a job object. Parent process ids would not do: the
// server's parent may be a cmd or start.exe that has long ended. The job is the one
// handle the tool keeps between events; it holds no process and is not set to kill
// them when it closes, so servers outlive the tool.
#include <windows.h>

#include <array>

#include "app/run_directory.h"
#include "app/shell.h"
#include "app/wide_text_win32.h"
#include "watchdog/watchdog.h"

namespace {

std::array<HANDLE, slot_table.size()> slot_jobs{};  // null while a slot remembers nothing

// Through the system's cmd.exe, named relative to the tool's folder, which is the
// new process's current directory: no character of the folder's path passes
// through cmd's parser, which would expand a %NAME% pair in it, and cmd does not
// search the PATH for it. The batch file's %~dp0 is the tool's folder all the same.
// (/d: no AutoRun commands.) The names are the tool's own, all plain ASCII.
// With a job, cmd starts suspended and goes into the job before it runs, so that
// the job holds everything the batch file starts.
bool start_batch_file(std::string_view batch_file, HANDLE job) {
    if (!file_exists(path_beside_tool(batch_file))) return false;
    wchar_t system_folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system_folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring cmd = std::wstring(system_folder) + L"\\cmd.exe";
    std::wstring command_line = L"cmd.exe /d /c .\\" + widen(batch_file);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    const std::wstring folder = current_directory_for(run_directory());
    if (!CreateProcessW(cmd.c_str(), command_line.data(), nullptr, nullptr, FALSE, job ? CREATE_SUSPENDED : 0,
                        nullptr, folder.c_str(), &startup, &process))
        return false;
    if (job) {
        // A job the system refuses (an older Windows whose own job around the tool
        // allows no other) records nothing: the slot then restarts as by name alone.
        AssignProcessToJobObject(job, process.hProcess);
        ResumeThread(process.hThread);
    }
    // cmd has no window of its own to become idle, so an idle wait returns at once.
    // Waiting the same second at most for the batch file to end instead means that
    // a server it starts with "start" is running when the slot next looks: a short
    // interval does not restart it again while the first restart is under way.
    WaitForSingleObject(process.hProcess, 1000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool run_program(std::string_view batch_file) { return start_batch_file(batch_file, nullptr); }

bool run_slot_program(const slot& s) {
    forget_slot_program(s);
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    const bool started = start_batch_file(s.batch_file, job);
    if (started)
        slot_jobs[slot_index(s)] = job;
    else if (job)
        CloseHandle(job);
    return started;
}

std::optional<bool> slot_program_running(const slot& s) {
    const HANDLE job = slot_jobs[slot_index(s)];
    if (!job) return std::nullopt;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr))
        return std::nullopt;
    if (accounting.ActiveProcesses > 0) return true;
    forget_slot_program(s);
    return false;
}

void forget_slot_program(const slot& s) {
    HANDLE& job = slot_jobs[slot_index(s)];
    if (job) CloseHandle(job);
    job = nullptr;
}
