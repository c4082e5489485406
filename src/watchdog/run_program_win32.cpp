// Starting a batch file beside the tool, and recording what a slot's restart starts.
#include <windows.h>

#include "base/log.h"
#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "watchdog/process_creation.h"
#include "watchdog/run_program.h"

namespace {

static_assert(creation_flag::suspended == CREATE_SUSPENDED && creation_flag::normal_priority == NORMAL_PRIORITY_CLASS &&
              creation_flag::breakaway_from_job == CREATE_BREAKAWAY_FROM_JOB);

// A scheduled task runs the tool in a job of its own, and ending the task ends
// every process in that job: what the tool starts leaves it, so that servers
// outlive the tool however it ends. A job that allows no breakaway refuses the
// flag with access denied; then the process is created within it, and the log
// says once that ending the task ends the servers too.
bool create_outside_tool_job(const std::wstring& program, std::wstring& command_line, bool suspended,
                             const std::wstring& folder, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    static bool no_breakaway_said = false;
    for (const bool breakaway : {true, false}) {
        if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                           creation_flags(suspended, breakaway), nullptr, folder.c_str(), &startup, &process)) {
            if (!breakaway && !no_breakaway_said) {
                no_breakaway_said = true;
                append_log_line("计划任务的作业不允许子进程脱离,结束该任务时服务端也会被结束 ");
            }
            return true;
        }
        if (GetLastError() != ERROR_ACCESS_DENIED) return false;
    }
    return false;
}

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
    if (!create_outside_tool_job(cmd, command_line, job != nullptr, current_directory_for(run_directory()), startup,
                                 process))
        return false;
    if (job) {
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

bool run_recorded(std::string_view batch_file, restart_job& job) {
    let_go(job);
    const HANDLE created = CreateJobObjectW(nullptr, nullptr);
    const bool started = start_batch_file(batch_file, created);
    if (started)
        job.handle = created;
    else if (created)
        CloseHandle(created);
    return started;
}

std::optional<bool> recorded_running(restart_job& job) {
    if (!job.handle) return std::nullopt;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job.handle, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                   nullptr))
        return std::nullopt;
    if (accounting.ActiveProcesses > 0) return true;
    let_go(job);
    return false;
}

void let_go(restart_job& job) {
    if (job.handle) CloseHandle(job.handle);
    job.handle = nullptr;
}
