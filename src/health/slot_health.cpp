/*
 * Runs one health state machine per slot from a single clock. health_clock_tick visits each
 * started slot. health_tick notices when the held server process changes and then reads that
 * server's query target and RCON settings once. It feeds found or gone, answered or failed, and
 * plain time events into next_health. act turns each decision into an ask on the slot's asker, a
 * log line or a hang restart. Per-slot state sits in arrays indexed by slot_index, and nothing
 * runs until set_hang_check sets the limits.
 */
#include "health/slot_health.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "base/controls.h"
#include "base/log.h"
#include "health/query_target.h"
#include "health/server_health.h"
#include "health/server_query.h"
#include "restarts/planned_restarts.h"
#include "settings/profile_file.h"
#include "updates/server_updates.h"
#include "watchdog/monitor_slots.h"
#include "watchdog/slot_server.h"

namespace {

// Set by set_hang_check. health_clock_tick returns early while it is empty, so the later *limits
// dereferences only run once it holds a value.
std::optional<health_limits> limits;  // none: no hang checks

struct slot_health {
    health_state state;
    unsigned long server = 0;            // the process the state is about; 0: none
    std::optional<query_target> target;  // read once for each server found; nothing: not known
    // Keeps the missing-port log line to once until forget_health clears the slot, even across
    // several servers.
    bool no_target_said = false;
    std::optional<rcon_login> rcon;
    // The outstanding ask, if any. answer_of polls it and releases it, and query_ask keeps the
    // decision's ask number to tag the answer.
    std::shared_ptr<server_query_work> query;
    std::uint32_t query_ask = 0;
};

std::array<slot_health, slot_table.size()> healths;
std::array<server_asker, slot_table.size()> askers;

// Where the server found answers: its query port and address, and its RCON.
void read_targets(const slot& s, slot_health& h) {
    const server_files server = slot_server_files(s);
    const std::optional<server_path> saved = saved_folder_path(server.user_dir);
    const std::vector<layer_file> files = read_layer_files_in(server.folder, layer_file_paths(saved));
    h.target = query_target_of(server.batch_file, lookup_in(files), saved);
    if (!h.target && !h.no_target_said)
        append_log_line(std::string(s.process_word) + "无法确定服务端的查询端口(-QueryPort=或-userdir=含有%),不检测无响应 ");
    h.no_target_said = h.no_target_said || !h.target;
    const rcon_settings rcon = server_rcon_settings(server);
    // Empty when RCON is disabled, so the ask then carries no login.
    h.rcon = rcon.enabled ? std::optional(rcon_login{rcon.port, rcon.password}) : std::nullopt;
}

void act(const slot& s, slot_health& h, const health_decision& decision) {
    switch (decision.action) {
        case health_action::none:
            return;
        case health_action::ask:
            h.query = askers[slot_index(s)].ask(h.target->address, h.target->port, h.rcon);
            h.query_ask = decision.ask;
            return;
        case health_action::say_ready:
            return append_log_line(ready_line(s.process_word, decision.players));
        case health_action::say_silent_start:
            return append_log_line(silent_start_line(s.process_word, limits->silent_start_minutes));
        case health_action::hung:
            append_log_line(hung_line(s.process_word, limits->hang_minutes));
            return begin_hang_restart(s);
    }
}

// The worker's answer, once it has come.
std::optional<health_event> answer_of(slot_health& h) {
    if (!h.query) return std::nullopt;
    const std::optional<server_answer> answer = h.query->result();
    if (!answer) return std::nullopt;
    // Released once its result is taken, so one answer is fed to next_health only once.
    h.query.reset();
    // Either protocol answering counts as served, and both failing makes a failed event.
    const bool answered = answer->a2s_answered || answer->rcon_answered;
    return health_event{answered ? health_happening::answered : health_happening::failed, 0, h.query_ask,
                        answer->players};
}

void health_tick(const slot& s, std::uint64_t now) {
    slot_health& h = healths[slot_index(s)];
    // While held, next_health is still called but is told that judging is held.
    const bool held = restart_under_way(s) || install_updating(s) || holding_back(s);
    const unsigned long server = held_server(s).value_or(0);
    // A change of process (a new one, or 0 when it is gone) re-reads the targets and sends one
    // found or gone event before any answer is looked at.
    if (server != h.server) {
        h.server = server;
        if (server) read_targets(s, h);
        const bool asked = server && h.target;  // a server whose port is not known is not asked
        act(s, h, next_health(h.state, *limits, now,
                              {asked ? health_happening::server_found : health_happening::server_gone, now}, held));
    }
    if (!h.server || !h.target) return;
    if (const std::optional<health_event> answer = answer_of(h)) act(s, h, next_health(h.state, *limits, now, *answer, held));
    // An empty event on every tick lets time alone move the state, even when no answer came.
    act(s, h, next_health(h.state, *limits, now, {}, held));
}

}  // namespace

void set_hang_check(int minutes) {
    limits = health_limits{minutes};
    set_period(control::健康时钟, static_cast<std::int32_t>(ask_every_ms));
}

void forget_health(const slot& s) { healths[slot_index(s)] = slot_health{}; }

void health_clock_tick() {
    if (!limits) return;
    const std::uint64_t now = steady_ms();
    std::uint64_t wait = ask_every_ms;
    for (const slot& s : slot_table) {
        // A slot that has not started keeps its state untouched and does not shorten the wait.
        if (!slot_started(s)) continue;
        health_tick(s, now);
        wait = std::min(wait, health_wait_ms(healths[slot_index(s)].state, now));
    }
    // Example: if one slot's state wants 1000 ms and every other wants more than ask_every_ms, the
    // clock next fires in 1000 ms.
    set_period(control::健康时钟, static_cast<std::int32_t>(wait));
}
