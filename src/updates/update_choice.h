// What a restart that waits at its update step does next, as a function of what
// the updates' clock sees: start its server without an update, wait, have its
// install updated now, or fail the update. A planned restart updates where a newer
// build is known (without checks of their own, after one it asks for) and no other
// server of the install runs, and waits for steamcmd (its check, or another
// install's run) at most 10 minutes; an update restart, once all its slots are
// down, updates; it fails when a server of the install runs all the same. Nothing
// is updated without a newer build to aim at: then the restart goes on without.
#pragma once

#include <cstdint>

enum class update_choice { go_on, wait, update, fail, stop_waiting };

struct waiting_restart {
    bool update_restart = false;     // else a planned restart
    bool awaits_check = false;       // its check has not come yet
    bool newer_build_known = false;  // for its install
    bool others_not_down = false;    // another slot's update restart of the install is not at this step yet
    bool other_server_runs = false;  // a server of the install runs outside the waiting restarts
    bool steamcmd_busy = false;      // with a check or another install's update
    std::uint64_t waited_ms = 0;     // since it began to wait for steamcmd
};

inline constexpr std::uint64_t longest_wait_for_steamcmd_ms = 10 * 60 * 1000;

constexpr update_choice next_update_choice(const waiting_restart& r) {
    const bool waited_too_long = !r.update_restart && r.waited_ms >= longest_wait_for_steamcmd_ms;
    if (r.awaits_check) return waited_too_long ? update_choice::stop_waiting : update_choice::wait;
    if (!r.newer_build_known) return update_choice::go_on;
    if (r.update_restart && r.others_not_down) return update_choice::wait;
    if (r.other_server_runs) return r.update_restart ? update_choice::fail : update_choice::go_on;
    if (r.steamcmd_busy) return waited_too_long ? update_choice::stop_waiting : update_choice::wait;
    return update_choice::update;
}
