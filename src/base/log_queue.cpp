#include "base/log_queue.h"

namespace {

void keep_the_newest(std::deque<std::string>& lines) {
    while (lines.size() > log_queue::kept_at_most) lines.pop_front();
}

}  // namespace

void log_queue::add(std::string line) {
    lines_.push_back(std::move(line));
    keep_the_newest(lines_);
}

std::vector<std::string> log_queue::take(std::uint64_t now_ms) {
    if (failing_ && now_ms - failed_at_ms_ < retry_after_ms) return {};
    std::vector<std::string> taken(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
    lines_.clear();
    return taken;
}

log_queue::news log_queue::written(bool ok, std::vector<std::string> lines, std::uint64_t now_ms) {
    if (!ok) {
        lines_.insert(lines_.begin(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        keep_the_newest(lines_);
        failed_at_ms_ = now_ms;
        if (failing_) return news::none;
        failing_ = true;
        return news::failing;
    }
    if (!failing_) return news::none;
    failing_ = false;
    return news::recovered;
}

std::optional<std::uint64_t> log_queue::next_try_ms() const {
    if (!failing_ || lines_.empty()) return std::nullopt;
    return failed_at_ms_ + retry_after_ms;
}
