// steamcmd's process: created at normal priority without a window, in a job of
// its own, its standard output and error one pipe that this worker reads while it
// runs. What it started is ended through that job (and steamcmd by its own
// handle) when it runs too long or says nothing for too long.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/clock.h"
#include "base/run_directory.h"
#include "base/text_encodings.h"
#include "base/whole_file.h"
#include "base/wide_text_win32.h"
#include "settings/profile_file.h"
#include "updates/steamcmd.h"

namespace {

constexpr std::uint64_t check_longest_ms = 5 * 60 * 1000;
constexpr std::uint64_t update_silent_longest_ms = 60 * 60 * 1000;
constexpr DWORD look_every_ms = 100;
constexpr std::size_t chunk_bytes = 64 * 1024;  // the pipe's buffer, and one read: a burst of output in few calls

// How a run is watched: how long it may take, and be silent (0: no limit), and
// where its progress goes, or whether its output is kept (a check's answer).
struct run_rules {
    std::uint64_t longest_ms = 0, silent_longest_ms = 0;
    std::atomic<int>* progress = nullptr;
    bool keep_output = false;
};

struct handle_owner {
    HANDLE handle = nullptr;
    ~handle_owner() {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

std::wstring folder_of(const std::wstring& file) {
    const std::size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : file.substr(0, slash);
}

// Each whole line read so far gives its progress figure, if it has one; what
// follows the last line end waits for the rest of its line.
void take_progress(std::string& pending, std::atomic<int>* progress) {
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find_first_of("\r\n", start)) != std::string::npos; start = end + 1)
        if (progress)
            if (const std::optional<int> percent = update_progress_of(std::string_view(pending).substr(start, end - start)))
                *progress = *percent;
    pending.erase(0, start);
}

steamcmd_run run_steamcmd(const std::wstring& program, const std::wstring& arguments, const run_rules& rules) {
    steamcmd_run run;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    handle_owner reader, writer, nothing_in;
    if (!CreatePipe(&reader.handle, &writer.handle, &inherited, static_cast<DWORD>(chunk_bytes)) ||
        !SetHandleInformation(reader.handle, HANDLE_FLAG_INHERIT, 0)) {
        return {run_end::not_started, GetLastError(), {}};
    }
    nothing_in.handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                    OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing_in.handle;
    startup.hStdOutput = startup.hStdError = writer.handle;
    std::wstring command_line = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED | NORMAL_PRIORITY_CLASS, nullptr,
                        folder_of(program).c_str(), &startup, &started))
        return {run_end::not_started, GetLastError(), {}};
    handle_owner process{started.hProcess}, thread{started.hThread};
    // The job holds what steamcmd starts; without one, steamcmd's own process is
    // all that is waited for.
    handle_owner job{CreateJobObjectW(nullptr, nullptr)};
    if (job.handle && !AssignProcessToJobObject(job.handle, process.handle)) {
        CloseHandle(job.handle);
        job.handle = nullptr;
    }
    ResumeThread(thread.handle);
    CloseHandle(writer.handle);  // the pipe ends when steamcmd's copies of it close
    writer.handle = nullptr;
    const auto all_ended = [&] {
        if (WaitForSingleObject(process.handle, look_every_ms) != WAIT_OBJECT_0) return false;
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION counts{};
        if (!job.handle || !QueryInformationJobObject(job.handle, JobObjectBasicAccountingInformation, &counts,
                                                      sizeof counts, nullptr) ||
            counts.ActiveProcesses == 0)
            return true;
        Sleep(look_every_ms);  // steamcmd started again: its first process is gone
        return false;
    };

    const std::uint64_t began = steady_ms();
    std::uint64_t last_output = began;
    std::string pending;
    std::vector<char> chunk(chunk_bytes);
    const auto read_what_waits = [&] {
        DWORD waiting = 0;
        while (PeekNamedPipe(reader.handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            DWORD count = 0;
            if (!ReadFile(reader.handle, chunk.data(), std::min<DWORD>(waiting, chunk.size()), &count, nullptr) ||
                count == 0)
                return;
            if (rules.keep_output) run.output.append(chunk.data(), count);
            pending.append(chunk.data(), count);
            last_output = steady_ms();
        }
        take_progress(pending, rules.progress);
    };
    for (;;) {
        read_what_waits();
        if (all_ended()) break;
        const std::uint64_t now = steady_ms();
        const bool too_long = rules.longest_ms && now - began >= rules.longest_ms;
        const bool silent = rules.silent_longest_ms && now - last_output >= rules.silent_longest_ms;
        if (too_long || silent) {
            if (job.handle) TerminateJobObject(job.handle, 1);
            TerminateProcess(process.handle, 1);
            WaitForSingleObject(process.handle, 10000);
            run.end = too_long ? run_end::too_long : run_end::silent_too_long;
            return run;
        }
    }
    read_what_waits();
    DWORD code = 0;
    GetExitCodeProcess(process.handle, &code);
    run.code = code;
    return run;
}

// The install's manifest, whole; nothing when it cannot be read or is not there.
std::optional<std::string> read_manifest(const std::wstring& install) {
    std::optional<std::string> bytes = read_file_bytes(path_beside(install, widen(manifest_file)));
    if (bytes && bytes->empty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::shared_ptr<build_check_work> start_build_check(const std::wstring& steamcmd, std::vector<std::wstring> installs) {
    return build_check_work::start(
        [steamcmd, installs] {
            DeleteFileW(path_beside(folder_of(steamcmd), widen(app_info_cache_file)).c_str());
            build_check_outcome outcome;
            outcome.installs = installs;
            outcome.run =
                run_steamcmd(steamcmd, build_query_arguments(), {.longest_ms = check_longest_ms, .keep_output = true});
            for (const std::wstring& install : installs) outcome.manifests.push_back(read_manifest(install));
            return outcome;
        },
        [installs](const std::string&) {  // each install's check fails
            return build_check_outcome{{run_end::not_started, 0, {}}, installs,
                                       std::vector<std::optional<std::string>>(installs.size())};
        });
}

app_update_work start_app_update(const std::wstring& steamcmd, const std::wstring& install, const std::string& branch,
                                 std::vector<std::string> user_dirs) {
    app_update_work work{std::make_shared<std::atomic<int>>(-1), nullptr};
    const std::u16string branch_units = to_utf16(branch, code_page::utf8);
    const std::wstring arguments = app_update_arguments(install, std::wstring(branch_units.begin(), branch_units.end()));
    work.done = background_work<app_update_outcome>::start(
        [progress = work.progress, steamcmd, install, arguments, user_dirs = std::move(user_dirs)] {
            const std::vector<server_path> settings_files = kept_layer_paths(user_dirs);
            const std::vector<layer_file> before = read_layer_files_in(install, settings_files);
            app_update_outcome outcome;
            outcome.run = run_steamcmd(steamcmd, arguments,
                                       {.silent_longest_ms = update_silent_longest_ms, .progress = progress.get()});
            outcome.manifest = read_manifest(install);
            outcome.kept = keep_settings(before, read_layer_files_in(install, settings_files), user_dirs,
                                         [&](const layer_file& file) { return replace_layer_file_in(install, file); });
            return outcome;
        },
        [](const std::string&) { return app_update_outcome{{run_end::not_started, 0, {}}, {}, {}}; });
    return work;
}
