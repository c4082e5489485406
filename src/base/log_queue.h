// The lines on their way to the log file, in order. The window's thread adds them
// and never waits for the file; one writer thread takes them, writes them, and
// says how that went. A file that takes no more lines (a share that went away, a
// drive not yet reconnected after logon, a virus scanner holding it) is tried
// again at most once every 10 seconds; the lines meanwhile are kept, the oldest
// dropped beyond 10,000, and reach the file in order once it takes lines again.
// A function of the times it is given; the thread and the file are the edge's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class log_queue {
public:
    static constexpr std::size_t kept_at_most = 10000;
    static constexpr std::uint64_t retry_after_ms = 10000;

    // What a write changed: the file stopped taking lines, or took them again.
    enum class news { none, failing, recovered };

    void add(std::string line);

    // The lines to write now, oldest first; none when there are none, or while a
    // file that failed waits for its next try.
    std::vector<std::string> take(std::uint64_t now_ms);

    // How writing the lines taken went. Lines that could not be written go back in
    // front of those added meanwhile.
    news written(bool ok, std::vector<std::string> lines, std::uint64_t now_ms);

    // When the writer should look again though nothing is added: the next try of a
    // failing file; nothing when it need not.
    std::optional<std::uint64_t> next_try_ms() const;

    bool empty() const { return lines_.empty(); }

private:
    std::deque<std::string> lines_;
    bool failing_ = false;
    std::uint64_t failed_at_ms_ = 0;
};
