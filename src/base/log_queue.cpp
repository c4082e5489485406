/*
 * The queue keeps the file's pending bytes in three parts: the rest of a cut line, lines not yet
 * taken, and lines taken but not yet settled. take moves the lines into taken_, and written either
 * clears them or puts back what the file did not get. The writer therefore calls written after
 * each take that returned bytes, before taking again.
 */
#include "base/log_queue.h"

#include <algorithm>

namespace {

void keep_the_newest(std::deque<std::string>& lines) {
    while (lines.size() > log_queue::kept_at_most) lines.pop_front();
}

}  // namespace

void log_queue::add(std::string line) {
    lines_.push_back(std::move(line));
    keep_the_newest(lines_);
}

// A cut line's rest stays where it is until the outcome: it is written first.
std::string log_queue::take(std::uint64_t now_ms) {
    // With a retry time of 10000 ms, a failure at 5000 ms yields no bytes until 15000 ms.
    if (failing_ && now_ms - failed_at_ms_ < retry_after_ms) return {};
    std::string bytes = cut_line_rest_;
    for (const std::string& line : lines_) bytes += line;
    taken_ = std::move(lines_);
    lines_.clear();
    return bytes;
}

// The bytes written are the rest's first, then the taken lines' in order.
void log_queue::put_back_unwritten(std::size_t bytes_written) {
    const std::size_t of_the_rest = std::min(bytes_written, cut_line_rest_.size());
    cut_line_rest_.erase(0, of_the_rest);
    bytes_written -= of_the_rest;
    // For example, with a rest of "ab", taken lines "cde" and "fg", and 4 bytes written, the rest
    // goes, "cde" survives the loop, and "e" becomes the new rest.
    while (!taken_.empty() && bytes_written >= taken_.front().size()) {
        bytes_written -= taken_.front().size();
        taken_.pop_front();
    }
    if (bytes_written > 0 && !taken_.empty()) {
        cut_line_rest_ = taken_.front().substr(bytes_written);
        taken_.pop_front();
    }
    for (std::string& line : lines_) taken_.push_back(std::move(line));  // those added meanwhile after them
    // lines_ now holds the unwritten lines and then those added meanwhile, so trimming drops the
    // oldest unwritten first.
    lines_.swap(taken_);
    taken_.clear();
    keep_the_newest(lines_);
}

log_queue::news log_queue::written(bool ok, std::size_t bytes_written, std::uint64_t now_ms) {
    if (!ok) {
        put_back_unwritten(bytes_written);
        failed_at_ms_ = now_ms;
        // Only the first failure in a row is news; later ones just move the next try.
        if (failing_) return news::none;
        failing_ = true;
        return news::failing;
    }
    cut_line_rest_.clear();
    taken_.clear();
    if (!failing_) return news::none;
    failing_ = false;
    return news::recovered;
}

std::optional<std::uint64_t> log_queue::next_try_ms() const {
    // With nothing waiting there is nothing to retry, so the writer can sleep until a line is
    // added.
    if (!failing_ || !waiting()) return std::nullopt;
    return failed_at_ms_ + retry_after_ms;
}
