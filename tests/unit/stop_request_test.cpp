/*
 * Checks how a server is stopped. choose_stop_request picks RCON or Ctrl+C. after_stop_request,
 * given the seconds waited, tells whether to keep waiting or end the process, and which wait to
 * report.
 */
#include "restarts/stop_request.h"

#include <gtest/gtest.h>

namespace {

struct request_case {
    const char* what;
    bool rcon_enabled, password_refused;
    stop_request request;
};

// A refused password while RCON is still enabled gives its own Ctrl+C value, while RCON off gives
// plain Ctrl+C whether or not a refusal happened.
constexpr request_case request_cases[] = {
    {"RCON enabled: shutdown, no console needed", true, false, stop_request::rcon_shutdown},
    {"RCON off: Ctrl+C", false, false, stop_request::ctrl_c},
    {"a password refused at a warning is not tried again", true, true, stop_request::ctrl_c_password_refused},
    {"RCON off since the refusal", false, true, stop_request::ctrl_c},
};

TEST(StopRequest, RconWhereEnabledCtrlCOtherwise) {
    for (const request_case& c : request_cases)
        EXPECT_EQ(choose_stop_request(c.rcon_enabled, c.password_refused), c.request) << c.what;
}

struct wait_case {
    const char* what;
    std::int64_t waited;
    std::optional<std::int64_t> world_written;
    bool waited_for_world;
    stop_wait_step step;
    std::int64_t seconds;
};

constexpr int grace = 600;

// Within the 600 seconds nothing ends. After them the process is ended unless the world was last
// written under 60 seconds earlier (59 waits, 60 ends). Reported seconds are capped: 601 reports
// 600. Once the wait is for the world, 1800 (three graces) ends it whatever was written, and 1801
// reports 1800.
const wait_case wait_cases[] = {
    {"within the grace", 599, std::nullopt, false, stop_wait_step::wait, 0},
    {"within the grace, the world written", 300, 1, false, stop_wait_step::wait, 0},
    {"the grace is over", 600, std::nullopt, false, stop_wait_step::end_by_force, 600},
    {"a tick late at the grace: the grace said", 601, std::nullopt, false, stop_wait_step::end_by_force, 600},
    {"the grace is over, the world quiet for a minute", 600, 60, false, stop_wait_step::end_by_force, 600},
    {"the grace is over, the world written a moment ago", 600, 59, false, stop_wait_step::wait_world_written, 0},
    {"the world written until after the grace: ended once it is quiet", 1000, 60, true, stop_wait_step::end_by_force,
     1000},
    {"three graces: ended, however it is written", 1800, 0, true, stop_wait_step::end_by_force, 1800},
    {"a tick late at three graces: three graces said", 1801, 0, true, stop_wait_step::end_by_force, 1800},
};

TEST(StopRequest, TheGraceAndTheWorldStillWritten) {
    for (const wait_case& c : wait_cases) {
        const stop_wait wait = after_stop_request(c.waited, grace, c.world_written, c.waited_for_world);
        EXPECT_EQ(wait.step, c.step) << c.what;
        EXPECT_EQ(wait.seconds, c.seconds) << c.what;
    }
}

}  // namespace
