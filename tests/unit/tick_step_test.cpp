/*
 * Checks next_tick_step for a watched slot. A running name needs nothing. A missing one restarts
 * when no restart happened yet (nullopt) or when its last restart's program has ended. While that
 * program still runs, the first tick says the restart is held back and later ticks, with
 * held_back_said true, stay silent.
 */
#include "watchdog/tick_step.h"

#include <gtest/gtest.h>

namespace {

struct tick_case {
    const char* what;
    bool name_found;
    std::optional<bool> last_restart_running;
    bool held_back_said;
    tick_step step;
};

constexpr tick_case tick_cases[] = {
    {"the name runs", true, std::nullopt, false, tick_step::none},
    {"the name runs again after a held-back restart", true, std::nullopt, true, tick_step::none},
    {"missing, and no restart yet", false, std::nullopt, false, tick_step::restart},
    {"missing while the last restart's program runs: the first tick says so", false, true, false,
     tick_step::say_held_back},
    {"... and a later tick stays silent", false, true, true, tick_step::stay_held_back},
    {"missing once all the last restart started has ended", false, false, false, tick_step::restart},
    {"... also after a held-back line", false, false, true, tick_step::restart},
};

TEST(TickStep, ASlotNeverRestartsWhileItsLastRestartsProgramRuns) {
    for (const tick_case& c : tick_cases)
        EXPECT_EQ(next_tick_step(c.name_found, c.last_restart_running, c.held_back_said), c.step) << c.what;
}

}  // namespace
