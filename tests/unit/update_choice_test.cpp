/*
 * Checks next_update_choice for a restart waiting on updates, with waiting_restart's seven fields
 * in the order the row comment names. A planned restart goes on unless a newer build is known and
 * the install is free. It gives up waiting for its check or a busy steamcmd after 10 minutes.
 */
#include "updates/update_choice.h"

#include <gtest/gtest.h>

namespace {

// One minute in milliseconds, the unit of the waited field; a planned restart still waits at 9
// minutes and stops at 10.
constexpr std::uint64_t minute = 60 * 1000;

struct choice_case {
    const char* what;
    waiting_restart restart;
    update_choice choice;
};

// Rows: update restart, awaits check, newer known, others not down, other server runs, steamcmd busy, waited.
constexpr choice_case choice_cases[] = {
    {"planned, nothing newer known", {false, false, false, false, false, false, 0}, update_choice::go_on},
    {"planned, newer, install free", {false, false, true, false, false, false, 0}, update_choice::update},
    {"planned, newer, another server of the install runs", {false, false, true, false, true, false, 0},
     update_choice::go_on},
    {"planned, its check not come yet", {false, true, false, false, false, true, 3 * minute}, update_choice::wait},
    {"planned, its check held up 10 minutes by another install's update", {false, true, false, false, false, true, 10 * minute},
     update_choice::stop_waiting},
    {"planned, newer, steamcmd busy with another install", {false, false, true, false, false, true, 9 * minute},
     update_choice::wait},
    {"planned, ... for 10 minutes: its server starts without the update", {false, false, true, false, false, true, 10 * minute},
     update_choice::stop_waiting},
    {"update restart, its install's build not known (it changed under the restart)", {true, false, false, false, false, false, 0},
     update_choice::go_on},
    {"update restart, another slot of the install not down yet", {true, false, true, true, false, false, 0},
     update_choice::wait},
    {"update restart, all down", {true, false, true, false, false, false, 0}, update_choice::update},
    {"update restart, a server of the install runs all the same", {true, false, true, false, true, false, 0},
     update_choice::fail},
    {"update restart waits for another install's update however long", {true, false, true, false, false, true, 90 * minute},
     update_choice::wait},
};

// An update restart waits however long for other slots to go down and for steamcmd. It fails if a
// server of the install runs anyway, and goes on when no newer build is known.
TEST(UpdateChoice, ARestartWaitingForTheUpdatesGoesOnWaitsUpdatesOrFails) {
    for (const choice_case& c : choice_cases) EXPECT_EQ(next_update_choice(c.restart), c.choice) << c.what;
}

}  // namespace
