#include "base/log_queue.h"

#include <gtest/gtest.h>

namespace {

using news = log_queue::news;
using lines = std::vector<std::string>;

// One look of the writer: the lines added before it, its time, what it takes, and
// how writing them goes (a look that takes nothing writes nothing).
struct look {
    const char* what;
    lines added;
    std::uint64_t at_ms;
    lines taken;
    bool write_ok;
    news said;
};

const look looks[] = {
    {"lines in the order they came", {"a", "b"}, 0, {"a", "b"}, true, news::none},
    {"the file fails: said once, the line kept", {"c"}, 100, {"c"}, false, news::failing},
    {"no try within 10 s of the failure", {"d"}, 5000, {}, false, news::none},
    {"the next try: the kept line first, and the recovery", {}, 10100, {"c", "d"}, true, news::recovered},
    {"a new failure is said again", {"e"}, 10200, {"e"}, false, news::failing},
    {"and a failed retry is not said twice", {"f"}, 20200, {"e", "f"}, false, news::none},
    {"everything kept, in order", {"g"}, 30200, {"e", "f", "g"}, true, news::recovered},
    {"nothing to write", {}, 30300, {}, true, news::none},
};

TEST(LogQueue, OrderFailureAndRecovery) {
    log_queue queue;
    for (const look& l : looks) {
        SCOPED_TRACE(l.what);
        for (const std::string& line : l.added) queue.add(line);
        lines taken = queue.take(l.at_ms);
        EXPECT_EQ(taken, l.taken);
        if (taken.empty()) continue;
        EXPECT_EQ(queue.written(l.write_ok, std::move(taken), l.at_ms), l.said);
    }
    EXPECT_TRUE(queue.empty());
}

TEST(LogQueue, AFailingFileKeepsTheNewestLinesAndSaysWhenToTryAgain) {
    log_queue queue;
    queue.add("first");
    lines taken = queue.take(0);
    queue.written(false, std::move(taken), 0);
    EXPECT_EQ(queue.next_try_ms(), log_queue::retry_after_ms);
    for (std::size_t i = 0; i < log_queue::kept_at_most; ++i) queue.add(std::to_string(i));
    taken = queue.take(log_queue::retry_after_ms);
    ASSERT_EQ(taken.size(), log_queue::kept_at_most);
    EXPECT_EQ(taken.front(), "0") << "the oldest line dropped";
    EXPECT_EQ(taken.back(), std::to_string(log_queue::kept_at_most - 1));
    EXPECT_EQ(queue.written(true, std::move(taken), log_queue::retry_after_ms), news::recovered);
    EXPECT_EQ(queue.next_try_ms(), std::nullopt);
}

}  // namespace
