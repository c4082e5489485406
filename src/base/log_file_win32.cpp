// The log file's writer: one thread that takes the lines from the queue (see
// log_queue.h) and appends them, keeping the file open while writes succeed. The
// window's thread only adds lines: a share whose host does not answer can hold an
// open for the connection's time-out, and that must hold neither the window nor a
// restart. What the window must say (the file failing, taking lines again) comes
// to it as a posted message. The writer's state is never freed: a writer still
// busy when the tool ends touches nothing that the exit destroys.
#include <windows.h>

#include <algorithm>

#include "base/background_work.h"
#include "base/clock.h"
#include "base/controls_win32.h"
#include "base/log_file.h"
#include "base/log_queue.h"
#include "base/text_encodings.h"

namespace {

struct log_writer {
    std::wstring path;
    std::string name;  // as the operator gave it
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    log_queue queue;
    std::optional<bool> opened_at_start;  // the first open's answer
    HANDLE file = INVALID_HANDLE_VALUE;   // the writer thread's own
};

log_writer* writer = nullptr;  // once started, for the rest of the run

// The writer's lock, held for a scope.
class held {
public:
    explicit held(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~held() { ReleaseSRWLockExclusive(&lock_); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;

private:
    SRWLOCK& lock_;
};

// With the lock held: waits for a change until the time, or without end.
void wait_for_change(log_writer& w, std::optional<std::uint64_t> until_ms) {
    DWORD wait_ms = INFINITE;
    if (until_ms) {
        const std::uint64_t now = steady_ms();
        wait_ms = static_cast<DWORD>(std::min<std::uint64_t>(*until_ms > now ? *until_ms - now : 0, INFINITE - 1));
    }
    SleepConditionVariableSRW(&w.changed, &w.lock, wait_ms, 0);
}

// With the lock held: waits until done() holds, at most so long.
template <class Done>
void wait_until(log_writer& w, std::uint64_t wait_ms, Done done) {
    const std::uint64_t until = steady_ms() + wait_ms;
    while (!done() && steady_ms() < until) wait_for_change(w, until);
}

// Appends the bytes, opening the file where it is not open; a file made here starts
// with the byte-order mark, so that Notepad reads it as UTF-8. Shared for reading.
// False when the file failed (closed then, to be opened anew at the next try);
// written says how many of the bytes it took all the same.
bool append(log_writer& w, const std::string& bytes, DWORD& written) {
    written = 0;
    if (w.file == INVALID_HANDLE_VALUE) {
        w.file = CreateFileW(w.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (w.file == INVALID_HANDLE_VALUE) return false;
        DWORD mark_written = 0;
        if (GetLastError() != ERROR_ALREADY_EXISTS && !append(w, "\xEF\xBB\xBF", mark_written)) return false;
    }
    if (WriteFile(w.file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size())
        return true;
    CloseHandle(w.file);
    w.file = INVALID_HANDLE_VALUE;
    return false;
}

// Holds the lock but while it writes.
void write_lines(log_writer& w) {
    AcquireSRWLockExclusive(&w.lock);
    for (;;) {
        if (const std::optional<std::uint64_t> next_try = w.queue.next_try_ms())
            wait_for_change(w, next_try);
        else if (w.queue.empty() && w.opened_at_start)
            wait_for_change(w, std::nullopt);
        const std::string bytes = w.queue.take(steady_ms());
        if (bytes.empty() && w.opened_at_start) continue;
        ReleaseSRWLockExclusive(&w.lock);
        DWORD written = 0;
        const bool ok = append(w, bytes, written);
        AcquireSRWLockExclusive(&w.lock);
        const log_queue::news news = w.queue.written(ok, written, steady_ms());
        const bool first = !w.opened_at_start;
        if (first) w.opened_at_start = ok;
        WakeAllConditionVariable(&w.changed);
        // A failure at the start is the start's own box; what comes later, the window says.
        if (news != log_queue::news::none && !(first && !ok))
            PostMessageW(handle_of(control::窗口), log_file_news_message, static_cast<WPARAM>(news), 0);
    }
}

}  // namespace

void start_log_file(const std::wstring& path, std::string_view name) {
    writer = new log_writer;
    writer->path = path;
    writer->name = name;
    // Without a writer the file takes nothing: the start says so, as for a file that cannot be opened.
    if (!start_thread([] { write_lines(*writer); })) writer->opened_at_start = false;
}

std::optional<bool> log_file_opened(std::uint64_t wait_ms) {
    if (!writer) return std::nullopt;
    const held lock(writer->lock);
    wait_until(*writer, wait_ms, [] { return writer->opened_at_start.has_value(); });
    return writer->opened_at_start;
}

// The queue holds the file's bytes: what a write cut short got into the file is
// counted in them.
void add_to_log_file(std::string_view line) {
    if (!writer) return;
    std::string file_line = utf8_from_window_text(line) + "\r\n";
    const held lock(writer->lock);
    writer->queue.add(std::move(file_line));
    WakeAllConditionVariable(&writer->changed);
}

void finish_log_file(std::uint64_t wait_ms) {
    if (!writer) return;
    const held lock(writer->lock);
    wait_until(*writer, wait_ms, [] { return writer->queue.empty(); });
}

const std::string& log_file_name() {
    static const std::string none;
    return writer ? writer->name : none;
}
