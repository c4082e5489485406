// The lines on their way to the log file, in order, as the file's bytes. The
// window's thread adds them and never waits for the file; one writer thread takes
// them, writes them, and says how that went. A file that takes no more lines (a
// share that went away, a drive not yet reconnected after logon, a virus scanner
// holding it, a full disk) is tried again at most once every 10 seconds; the lines
// meanwhile are kept, the oldest dropped beyond 10,000, and reach the file in order
// once it takes lines again. What a write got into the file stays there: a write
// cut short puts back only the bytes it did not write, so that a line it cut in the
// middle is finished by its rest, and no line reaches the file twice.
// A function of the times and outcomes it is given; the thread and the file are the edge's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

class log_queue {
public:
    static constexpr std::size_t kept_at_most = 10000;
    static constexpr std::uint64_t retry_after_ms = 10000;

    // What a write changed: the file stopped taking lines, or took them again.
    enum class news { none, failing, recovered };

    // A line in the file's form: its bytes and their line end.
    void add(std::string line);

    // The bytes to write now, oldest first; none when there are none, or while a
    // file that failed waits for its next try.
    std::string take(std::uint64_t now_ms);

    // How writing the bytes taken went: ok when the file took them all; when not,
    // bytes_written of them, from the first, are in the file, and the rest goes back
    // in front of the lines added meanwhile.
    news written(bool ok, std::size_t bytes_written, std::uint64_t now_ms);

    // When the writer should look again though nothing is added: the next try of a
    // failing file; nothing when it need not.
    std::optional<std::uint64_t> next_try_ms() const;

    // Nothing waits for the file, and nothing taken waits for its outcome.
    bool empty() const { return !waiting() && taken_.empty(); }

private:
    bool waiting() const { return !cut_line_rest_.empty() || !lines_.empty(); }
    void put_back_unwritten(std::size_t bytes_written);

    // What a write cut short left of a line the file holds in part: it goes first,
    // and is never dropped, or the file would keep half a line.
    std::string cut_line_rest_;
    std::deque<std::string> lines_;
    std::deque<std::string> taken_;  // the whole lines of the bytes taken, until their outcome
    bool failing_ = false;
    std::uint64_t failed_at_ms_ = 0;
};
