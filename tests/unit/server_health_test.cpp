/*
 * Drives next_health through simulated runs and single steps to check when a watched server is
 * said ready, said silent since its start, or judged hung, and when it is asked. run feeds one
 * health_state the events a server would cause second by second, turns each ask into an outcome,
 * and collects every decision. health_wait_ms is checked so that a clock sleeping by it reaches
 * the same decisions as one ticking each second. The last tests check that outcomes of other asks
 * or of held periods are dropped, and check the wording of the status lines.
 */
#include "health/server_health.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Converts seconds to the milliseconds that next_health and health_wait_ms take, widening before
// the multiply.
constexpr std::uint64_t ms(int seconds) { return std::uint64_t(seconds) * 1000; }

// Seconds [from, to).
struct span {
    int from, to;
};

// True when the second falls in any half-open span; an empty list holds no second.
bool within(const std::vector<span>& spans, int second) {
    for (const span& s : spans)
        if (second >= s.from && second < s.to) return true;
    return false;
}

// One decision with the second it was made. It is compared whole, so vectors of them work with
// EXPECT_EQ.
struct said {
    int at;
    health_action action;
    bool operator==(const said&) const = default;
};

// Lets gtest print a said in failure messages, showing the action as its number.
void PrintTo(const said& s, std::ostream* out) { *out << "{" << s.at << "s, " << int(s.action) << "}"; }

// A slot and its server, second by second: each ask comes back a second later
// when the server answers then, fails after 3 s (the A2S wait) when it does not,
// and never when it is stuck.
struct health_case {
    const char* what;
    health_limits limits;
    // The last second simulated, inclusive.
    int run_for;
    std::vector<span> answering;
    // Seconds during which the held flag passed to next_health is true.
    std::vector<span> held = {};
    std::vector<int> found = {0};  // servers started at these seconds
    std::vector<span> stuck = {};
    std::vector<said> says = {};  // every decision but asks
};

// by_waits: the clock ticks only when the state's wait says, as the tool's clock
// does; outcomes and servers found meanwhile are taken at the next tick.
std::vector<said> run(const health_case& c, bool by_waits = false) {
    struct outcome {
        int at;
        health_event event;
    };
    // Outcomes not yet due, each with the second it arrives.
    std::vector<outcome> pending;
    std::vector<said> decisions;
    health_state state;
    // Records every decision other than none. Only an ask queues an outcome, chosen by whether the
    // second it was sent lies in the answering or stuck spans.
    const auto step = [&](int second, const health_event& event) {
        // held is looked up for the second being stepped, so an outcome arriving during a hold is
        // judged as held.
        const health_decision d = next_health(state, c.limits, ms(second), event, within(c.held, second));
        if (d.action == health_action::none) return;
        decisions.push_back({second, d.action});
        if (d.action != health_action::ask || within(c.stuck, second)) return;
        if (within(c.answering, second))
            pending.push_back({second + 1, {health_happening::answered, 0, d.ask, player_count{12, 40}}});
        else
            pending.push_back({second + 3, {health_happening::failed, 0, d.ask}});
    };
    // found_up_to is the last second whose starts were fed. When by_waits skips seconds, each
    // start is still fed once, at the first tick at or after it.
    int next_tick = 0, found_up_to = -1;
    for (int second = 0; second <= c.run_for; ++second) {
        if (by_waits && second < next_tick) continue;
        // exchange empties pending first, so outcomes re-queued inside this loop are not visited
        // again in the same second.
        for (const outcome& o : std::exchange(pending, {})) {
            if (o.at <= second)
                step(second, o.event);
            else
                pending.push_back(o);
        }
        for (const int found : c.found)
            if (found > found_up_to && found <= second) step(second, {health_happening::server_found, ms(found)});
        found_up_to = second;
        // Then an empty event, a tick, lets the state ask or judge on time alone.
        step(second, {});
        // A wait under one second adds nothing here, but the loop still moves on to the next
        // second.
        next_tick = second + static_cast<int>(health_wait_ms(state, ms(second)) / 1000);
    }
    return decisions;
}

constexpr auto ready = health_action::say_ready, silent_start = health_action::say_silent_start,
               hung = health_action::hung;

// Each row gives what, limits, last second, answering spans, held spans, start seconds, stuck
// spans and the expected non-ask decisions. The seconds show the first limit as minutes of silence
// before hung and the second as minutes a start may stay silent. With {2, 60} and answers until
// 100 s, the ask at 120 fails at 123 and hung comes at 243, 120 s later; with {3, 60} it comes at
// 303. With {2, 3}, a server that never answers is said silent when the ask at 180 fails at 183.
const health_case health_cases[] = {
    {"ready at the first answer, said once", {2, 60}, 200, {{0, 200}}, {}, {0}, {}, {{1, ready}}},
    {"never answering: said silent once at the limit, never hung", {2, 3}, 900, {}, {}, {0}, {}, {{183, silent_start}}},
    {"silent past the limit, then answering: ready, and hung after the minutes; not again until ready",
     {2, 3}, 900, {{400, 500}}, {}, {0}, {}, {{183, silent_start}, {421, ready}, {633, hung}}},
    {"hung at a failed ask MINUTES after the first failed ask (at 123 s)", {2, 60}, 300, {{0, 100}}, {}, {0}, {},
     {{1, ready}, {243, hung}}},
    {"a longer limit waits longer", {3, 60}, 400, {{0, 100}}, {}, {0}, {}, {{1, ready}, {303, hung}}},
    {"one answer between failures starts the silence afresh", {2, 60}, 400, {{0, 100}, {180, 181}}, {}, {0}, {},
     {{1, ready}, {333, hung}}},
    {"hung, restarted during a hold, ready again, and hung again", {2, 60}, 600, {{0, 100}, {330, 400}},
     {{244, 300}}, {0, 300}, {}, {{1, ready}, {243, hung}, {331, ready}, {543, hung}}},
    {"nothing judged while held; after the hold the silence is measured afresh", {2, 60}, 600, {{0, 100}},
     {{150, 400}}, {0}, {}, {{1, ready}, {523, hung}}},
    {"an ask that never comes back fails after 30 s", {2, 60}, 400, {{0, 100}}, {}, {0}, {{100, 1000}},
     {{1, ready}, {274, hung}}},
};

// Only decisions other than asks are compared here; ask times are checked on their own below.
TEST(ServerHealth, ReadySilentAndHungByTheClock) {
    for (const health_case& c : health_cases) {
        std::vector<said> says;
        for (const said& s : run(c))
            if (s.action != health_action::ask) says.push_back(s);
        EXPECT_EQ(says, c.says) << c.what;
    }
}

// Every decision, asks included, must fall on the same second whether the clock skips by
// health_wait_ms or ticks each second. So a wait never sleeps past a due ask, an outcome or a
// start.
TEST(ServerHealth, AClockThatSleepsAsLongAsTheStateAllowsDecidesAsOneThatTicksEachSecond) {
    for (const health_case& c : health_cases) EXPECT_EQ(run(c, true), run(c)) << c.what;
}

struct wait_case {
    const char* what;
    std::vector<health_event> events;  // at 0 s, in turn; the last ask's outcome at 1 s
    int now;
    int wait;
};

TEST(ServerHealth, TheClockSleepsUntilTheNextAskAndLooksEachSecondWhileOneIsOut) {
    // Found events are stamped 0 s, answers 1 s and ticks 30 s, with limits {2, 60}. After the
    // answer, at 10 s the next ask, 30 s after the first, is 20 s away. At 30 s, or late at 95 s,
    // it is due and the wait is 1 s, as it is while an ask is out.
    const health_event found{health_happening::server_found, 0}, tick{};
    const wait_case cases[] = {
        {"no server: the longest sleep, to find one within it", {}, 0, 30},
        {"asked, out", {found}, 0, 1},
        {"answered: until the next ask", {found, {health_happening::answered}}, 10, 20},
        {"the next ask due", {found, {health_happening::answered}}, 30, 1},
        {"late past it", {found, {health_happening::answered}}, 95, 1},
        {"asked again at 30 s: out once more", {found, {health_happening::answered}, tick}, 31, 1},
    };
    for (const wait_case& c : cases) {
        health_state state;
        std::uint32_t ask = 0;
        int second = 0;
        for (health_event event : c.events) {
            // The answer names the last ask sent, so it is not dropped as an answer to another
            // ask.
            if (event.what == health_happening::answered) event.ask = ask, second = 1;
            if (event.what == health_happening::tick) second = 30;
            const health_decision d = next_health(state, {2, 60}, ms(second), event, false);
            if (d.action == health_action::ask) ask = d.ask;
        }
        EXPECT_EQ(health_wait_ms(state, ms(c.now)), ms(c.wait)) << c.what;
    }
}

std::vector<int> asks_of(const health_case& c) {
    std::vector<int> asks;
    for (const said& s : run(c))
        if (s.action == health_action::ask) asks.push_back(s.at);
    return asks;
}

// Found at 0 s and failing, the server is asked at 0 and 30 s. A server found at 45 s is asked at
// once and then at 75 s. A stuck ask at 0 s blocks any other until it has failed, so the next
// comes at 31 s and each later one 31 s after that.
TEST(ServerHealth, AskedAtOnceWhenFoundThenEveryThirtySecondsOneAtATime) {
    EXPECT_EQ(asks_of({"failing, found anew", {2, 60}, 100, {}, {}, {0, 45}}), (std::vector<int>{0, 30, 45, 75}))
        << "a server found anew is asked at once";
    EXPECT_EQ(asks_of({"stuck", {2, 60}, 100, {}, {}, {0}, {{0, 100}}}), (std::vector<int>{0, 31, 62, 93}))
        << "no second ask while one is out; the next once it has failed";
}

// Steps given one by one, for what the clock alone does not show. An outcome's
// ask 0 stands for the last ask sent.
struct step {
    int at;
    health_event event;
    bool held;
    health_action action;
};

struct steps_case {
    const char* what;
    std::vector<step> steps;
};

const health_event tick{};
// A found event carries its start in milliseconds. The steps cases show the start, not the second
// found, decides whether the silent-start limit has already passed.
constexpr health_event found(int started) { return {health_happening::server_found, ms(started)}; }
const health_event gone{health_happening::server_gone};
// An answer with 3 of 40 players, for ask 0 unless another is given.
health_event answer(std::uint32_t ask = 0) { return {health_happening::answered, 0, ask, player_count{3, 40}}; }
health_event fail(std::uint32_t ask = 0) { return {health_happening::failed, 0, ask}; }

// All steps use limits {2, 60}. answer(1) names ask 1 rather than the last ask, which after the
// second found belongs to the later server, so it changes nothing. A server found at 7200 s but
// started at 0 is already past the 60-minute limit, so its first failed ask is said silent; one
// started at 7200 s is not.
const steps_case steps_cases[] = {
    {"an answer to the earlier server's ask is dropped",
     {{0, found(0), false, health_action::ask},
      {10, found(10), false, health_action::ask},
      {11, answer(1), false, health_action::none},
      {12, answer(), false, ready}}},
    {"an answer that arrives during a hold is dropped; the first tick after asks",
     {{0, found(0), false, health_action::ask},
      {1, answer(), true, health_action::none},
      {2, tick, false, health_action::ask},
      {3, answer(), false, ready}}},
    {"a server gone is asked no more",
     {{0, found(0), false, health_action::ask},
      {1, answer(), false, ready},
      {5, gone, false, health_action::none},
      {40, tick, false, health_action::none},
      {41, answer(), false, health_action::none}}},
    {"a server found long after its start is said silent at its first failed ask",
     {{7200, found(0), false, health_action::ask}, {7203, fail(), false, silent_start}}},
    {"a server found as it starts is not",
     {{7200, found(7200), false, health_action::ask}, {7203, fail(), false, health_action::none}}},
};

TEST(ServerHealth, OutcomesOfOtherAsksAndHolds) {
    for (const steps_case& c : steps_cases) {
        health_state state;
        // last_ask follows each ask decision, so later outcomes given ask 0 can be tied to it.
        std::uint32_t last_ask = 0;
        for (const step& s : c.steps) {
            health_event event = s.event;
            if (event.ask == 0) event.ask = last_ask;
            const health_decision d = next_health(state, {2, 60}, ms(s.at), event, s.held);
            EXPECT_EQ(d.action, s.action) << c.what << ", at " << s.at << " s";
            if (d.action == health_action::ask) last_ask = d.ask;
        }
    }
}

// Default limits here. Players given with the answer pass through to the ready decision, and an
// answer without them gives ready with none.
TEST(ServerHealth, ReadyCarriesThePlayersOnlyWhenTheQueryAnswered) {
    for (const auto players : {std::optional(player_count{12, 40}), std::optional<player_count>()}) {
        health_state state;
        const std::uint32_t ask = next_health(state, {}, 0, found(0), false).ask;
        const health_decision d = next_health(state, {}, 1000, {health_happening::answered, 0, ask, players}, false);
        EXPECT_EQ(d.action, ready);
        EXPECT_EQ(d.players, players);
    }
}

struct line_case {
    const char* what;
    std::string line, expected;
};

// Every expected text ends in a space. Players appear as seen and maximum, and minutes as passed
// in.
const line_case line_cases[] = {
    {"ready, with A2S_INFO's players", ready_line("进程一", player_count{12, 40}), "进程一服务端已就绪: 玩家 12/40 "},
    {"ready, when only RCON answered", ready_line("进程一", std::nullopt), "进程一服务端已就绪 "},
    {"no players of many", ready_line("进程四", player_count{0, 70}), "进程四服务端已就绪: 玩家 0/70 "},
    {"silent since its start", silent_start_line("进程一", 60), "进程一服务端启动60分钟后仍未应答,不检测无响应 "},
    {"hung", hung_line("进程一", 5), "进程一服务端已5分钟无应答,重新启动 "},
    {"hung, another slot and limit", hung_line("进程三", 60), "进程三服务端已60分钟无应答,重新启动 "},
};

TEST(ServerHealth, Lines) {
    for (const line_case& c : line_cases) EXPECT_EQ(c.line, c.expected) << c.what;
}

}  // namespace
