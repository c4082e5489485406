// How a planned restart stops the slot's server, as functions of what it knows.
//
// The request: RCON's "shutdown" where the server's RCON is enabled, since it
// needs no console; otherwise, or when that fails, Ctrl+C in the server's console.
// Either is asked once: a second Ctrl+C, or one after a shutdown was accepted,
// ends the server at once without saving. A password that the server refused at a
// warning of the same restart is not tried again: each wrong login counts toward
// the server's ban of 127.0.0.1.
//
// The wait: the server takes minutes to end (it saves on the way, with no output),
// so it gets the grace; while its world's files are still being written it gets
// up to three graces, and only then is it ended by force.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

enum class stop_request {
    rcon_shutdown,
    ctrl_c,
    ctrl_c_password_refused,  // say that the shutdown was not tried, then Ctrl+C
};

constexpr stop_request choose_stop_request(bool rcon_enabled, bool password_refused_at_a_warning) {
    if (!rcon_enabled) return stop_request::ctrl_c;
    return password_refused_at_a_warning ? stop_request::ctrl_c_password_refused : stop_request::rcon_shutdown;
}

inline constexpr int default_stop_grace_seconds = 600;
inline constexpr int world_quiet_seconds = 60;  // no world file written for this long: the save is over
inline constexpr int graces_at_most = 3;

enum class stop_wait_step { wait, wait_world_written, end_by_force };

struct stop_wait {
    stop_wait_step step;
    std::int64_t seconds = 0;  // for end_by_force: from the stop request to the end
};

// What to do with a server that still runs `waited` seconds after the stop request;
// world_written: seconds since a file of its world was last written, if known;
// waited_for_world: an earlier look already waited for the world. The forced end
// names the grace (ticks come a second apart, so a look may come a moment late),
// three graces, or the moment the world went quiet between the two.
constexpr stop_wait after_stop_request(std::int64_t waited, int grace, std::optional<std::int64_t> world_written,
                                       bool waited_for_world) {
    const std::int64_t longest = std::int64_t{graces_at_most} * grace;
    if (waited < grace) return {stop_wait_step::wait};
    if (waited < longest && world_written && *world_written < world_quiet_seconds)
        return {stop_wait_step::wait_world_written};
    if (waited >= longest) return {stop_wait_step::end_by_force, longest};
    return {stop_wait_step::end_by_force, waited_for_world ? waited : grace};
}
