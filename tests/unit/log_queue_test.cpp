/*
 * Tests log_queue, which holds log lines between add and a file writer. take hands the writer what
 * is due, and written reports how many of those bytes reached the file. written returns failing
 * once when writing starts to fail and recovered at the first whole write after. Unwritten bytes
 * stay at the front for the next try, which take withholds until retry_after_ms has passed. A
 * failing queue keeps only the newest kept_at_most lines.
 */
#include "base/log_queue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using news = log_queue::news;
using lines = std::vector<std::string>;

// Lets a look's write take every byte; the test clips it to what was taken.
constexpr std::size_t all = std::string::npos;

// One look of the writer: the lines added before it, its time, the bytes it takes,
// how many of them the file takes (a look that takes nothing writes nothing), and
// what the queue says of that. Bytes in hex are UTF-8: 服 is E6 9C 8D, 务 E5 8A A1.
struct look {
    const char* what;
    lines added;
    std::uint64_t at_ms;
    std::string taken;
    std::size_t file_takes;
    news said;
};

// After 5 bytes of the l服务 line are written (l, the three of 服 and E5), the kept rest begins 8A
// A1. One byte more leaves A1 and the line end, which comes before the m, n and o lines.
const look looks[] = {
    {"lines in the order they came", {"a\r\n", "b\r\n"}, 0, "a\r\nb\r\n", all, news::none},
    {"the file fails: said once, the line kept", {"c\r\n"}, 100, "c\r\n", 0, news::failing},
    {"no try within 10 s of the failure", {"d\r\n"}, 5000, "", 0, news::none},
    {"the next try: the kept line first, and the recovery", {}, 10100, "c\r\nd\r\n", all, news::recovered},
    {"a new failure is said again", {"e\r\n"}, 10200, "e\r\n", 0, news::failing},
    {"and a failed retry is not said twice", {"f\r\n"}, 20200, "e\r\nf\r\n", 0, news::none},
    {"everything kept, in order", {"g\r\n"}, 30200, "e\r\nf\r\ng\r\n", all, news::recovered},
    {"nothing to write", {}, 30300, "", all, news::none},
    {"a write cut after a whole line: only the lines it did not write are kept", {"h\r\n", "i\r\n", "j\r\n"}, 30400,
     "h\r\ni\r\nj\r\n", 3, news::failing},
    {"and they come first at the next try", {"k\r\n"}, 40400, "i\r\nj\r\nk\r\n", all, news::recovered},
    {"a write cut inside a character: only the rest of its line is kept", {"l\xE6\x9C\x8D\xE5\x8A\xA1\r\n", "m\r\n"},
     40500, "l\xE6\x9C\x8D\xE5\x8A\xA1\r\nm\r\n", 5, news::failing},
    {"a try that writes nothing keeps the rest as it was", {"n\r\n"}, 50500, "\x8A\xA1\r\nm\r\nn\r\n", 0, news::none},
    {"a try cut inside the rest keeps the rest of the rest", {}, 60500, "\x8A\xA1\r\nm\r\nn\r\n", 1, news::none},
    {"the rest finishes its line before the lines added meanwhile", {"o\r\n"}, 70500, "\xA1\r\nm\r\nn\r\no\r\n", all,
     news::recovered},
};

TEST(LogQueue, OrderFailureAndRecovery) {
    log_queue queue;
    std::string file, every_line;
    for (const look& l : looks) {
        SCOPED_TRACE(l.what);
        for (const std::string& line : l.added) {
            queue.add(line);
            every_line += line;
        }
        const std::string taken = queue.take(l.at_ms);
        EXPECT_EQ(taken, l.taken);
        if (taken.empty()) continue;
        // Between take and written the taken bytes still count as queued.
        EXPECT_FALSE(queue.empty()) << "a write under way";
        const std::size_t written = std::min(l.file_takes, taken.size());
        file += taken.substr(0, written);
        // whole is true only when every taken byte reached the file.
        EXPECT_EQ(queue.written(written == taken.size(), written, l.at_ms), l.said);
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(file, every_line) << "every line in the file once, whole, in order";
}

// After a failure at 0 the next try is due at retry_after_ms, and a take at exactly that time goes
// ahead. Adding kept_at_most lines pushes out first, and a whole write leaves no retry due.
TEST(LogQueue, AFailingFileKeepsTheNewestLinesAndSaysWhenToTryAgain) {
    log_queue queue;
    queue.add("first");
    queue.take(0);
    queue.written(false, 0, 0);
    EXPECT_EQ(queue.next_try_ms(), log_queue::retry_after_ms);
    std::string every_line;
    for (std::size_t i = 0; i < log_queue::kept_at_most; ++i) {
        queue.add(std::to_string(i) + ";");
        every_line += std::to_string(i) + ";";
    }
    const std::string taken = queue.take(log_queue::retry_after_ms);
    EXPECT_EQ(taken, every_line) << "the oldest line dropped";
    EXPECT_EQ(queue.written(true, taken.size(), log_queue::retry_after_ms), news::recovered);
    EXPECT_EQ(queue.next_try_ms(), std::nullopt);
}

TEST(LogQueue, ACutLineIsFinishedThoughTheNewestLinesPushOutTheOldest) {
    log_queue queue;
    queue.add("first\r\n");
    queue.take(0);
    // 3 bytes of first\r\n are written, leaving st\r\n. Adding one line past kept_at_most drops
    // the oldest whole line, 0, instead of that rest.
    queue.written(false, 3, 0);
    EXPECT_EQ(queue.next_try_ms(), log_queue::retry_after_ms) << "its rest alone is tried again";
    for (std::size_t i = 0; i <= log_queue::kept_at_most; ++i) queue.add(std::to_string(i) + "\r\n");
    const std::string taken = queue.take(log_queue::retry_after_ms);
    EXPECT_TRUE(taken.starts_with("st\r\n1\r\n")) << "the rest kept, the oldest whole line dropped";
    EXPECT_TRUE(taken.ends_with("\r\n" + std::to_string(log_queue::kept_at_most) + "\r\n"));
}

}  // namespace
