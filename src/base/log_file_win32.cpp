// The log file's writer: one thread that takes the lines from the queue (see
// log_queue.h) and appends them, keeping the file open while writes succeed. The
// window's thread only adds lines: a share whose host does not answer can hold an
// open for the connection's time-out, and that must hold neither the window nor a
// restart. What the window must say (the file failing, taking lines again) comes
// to it as a posted message. The writer's state is never freed: a writer still
// busy when the tool ends touches nothing that the exit destroys.
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/controls_win32.h"
#include "base/log.h"
#include "base/log_queue.h"
#include "base/text_encodings.h"

namespace {

struct log_writer {
    std::wstring path;
    std::string name;  // as the operator gave it
    std::mutex mutex;
    std::condition_variable changed;
    log_queue queue;
    std::optional<bool> opened_at_start;  // the first open's answer
    bool busy = false;                    // lines taken and not yet written
    HANDLE file = INVALID_HANDLE_VALUE;   // the writer thread's own
};

log_writer* writer = nullptr;  // once started, for the rest of the run

// Opens the file for appending where it is not open; a file made here starts with
// the byte-order mark, so that Notepad reads it as UTF-8. Shared for reading.
bool append(log_writer& w, const std::string& bytes) {
    if (w.file == INVALID_HANDLE_VALUE) {
        w.file = CreateFileW(w.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (w.file == INVALID_HANDLE_VALUE) return false;
        if (GetLastError() != ERROR_ALREADY_EXISTS && !append(w, "\xEF\xBB\xBF")) return false;
    }
    DWORD written = 0;
    if (WriteFile(w.file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size())
        return true;
    CloseHandle(w.file);  // opened anew at the next try
    w.file = INVALID_HANDLE_VALUE;
    return false;
}

void write_lines(log_writer& w) {
    std::unique_lock lock(w.mutex);
    for (;;) {
        const std::optional<std::uint64_t> next_try = w.queue.next_try_ms();
        if (next_try)
            w.changed.wait_for(lock, std::chrono::milliseconds(*next_try > steady_ms() ? *next_try - steady_ms() : 0));
        else if (w.queue.empty() && w.opened_at_start)
            w.changed.wait(lock);
        std::vector<std::string> lines = w.queue.take(steady_ms());
        if (lines.empty() && w.opened_at_start) continue;
        w.busy = true;
        lock.unlock();
        std::string bytes;
        for (const std::string& line : lines) bytes += utf8_from_window_text(line) + "\r\n";
        const bool ok = append(w, bytes);
        lock.lock();
        w.busy = false;
        const log_queue::news news = w.queue.written(ok, std::move(lines), steady_ms());
        const bool first = !w.opened_at_start;
        if (first) w.opened_at_start = ok;
        w.changed.notify_all();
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
    std::thread(write_lines, std::ref(*writer)).detach();
}

std::optional<bool> log_file_opened(std::uint64_t wait_ms) {
    if (!writer) return std::nullopt;
    std::unique_lock lock(writer->mutex);
    writer->changed.wait_for(lock, std::chrono::milliseconds(wait_ms), [] { return writer->opened_at_start.has_value(); });
    return writer->opened_at_start;
}

void add_to_log_file(std::string_view line) {
    if (!writer) return;
    const std::lock_guard lock(writer->mutex);
    writer->queue.add(std::string(line));
    writer->changed.notify_all();
}

void finish_log_file(std::uint64_t wait_ms) {
    if (!writer) return;
    std::unique_lock lock(writer->mutex);
    writer->changed.wait_for(lock, std::chrono::milliseconds(wait_ms),
                             [] { return writer->queue.empty() && !writer->busy; });
}

const std::string& log_file_name() {
    static const std::string none;
    return writer ? writer->name : none;
}
