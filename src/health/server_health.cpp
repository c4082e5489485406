/*
 * Runs each slot's health as a state machine. next_health applies an event (found, gone, an ask's
 * outcome, or a tick) to health_state. It then hands answers, failures and ticks to on_answer,
 * on_failure and on_tick, which decide whether to ask, say ready, say silent or declare a hang.
 * Ask numbers tie each outcome to the one ask out.
 */
#include "health/server_health.h"

namespace {

constexpr std::uint64_t ms_per_minute = 60'000;

// Time passed since `since`; 0 when it lies ahead (a start read from another clock).
std::uint64_t passed(std::uint64_t since, std::uint64_t now_ms) { return now_ms > since ? now_ms - since : 0; }

health_decision on_answer(health_state& state, const health_event& event) {
    state.silent_since_ms.reset();
    // An answer while ready only ends the silence; ready is said once per start or hang.
    if (state.phase != health_phase::not_answered) return {};
    state.phase = health_phase::ready;
    return {health_action::say_ready, 0, event.players};
}

health_decision on_failure(health_state& state, const health_limits& limits, std::uint64_t now_ms) {
    if (state.phase == health_phase::not_answered) {
        // With the default 60, a failure 59 minutes after the start says nothing, and one at 60
        // says silent once.
        if (state.silent_start_said ||
            passed(state.started_ms, now_ms) < std::uint64_t(limits.silent_start_minutes) * ms_per_minute)
            return {};
        state.silent_start_said = true;
        return {health_action::say_silent_start};
    }
    // The first failure since the last answer only starts the silence clock.
    if (!state.silent_since_ms) {
        state.silent_since_ms = now_ms;
        return {};
    }
    // With 5 minutes, silence from 100000 ms judged at 400000 ms gives 300000, enough for hung.
    if (passed(*state.silent_since_ms, now_ms) < std::uint64_t(limits.hang_minutes) * ms_per_minute) return {};
    state.phase = health_phase::not_answered;
    state.silent_start_said = true;
    state.silent_since_ms.reset();
    return {health_action::hung};
}

health_decision on_tick(health_state& state, const health_limits& limits, std::uint64_t now_ms) {
    const bool ask_due = !state.last_ask_ms || passed(*state.last_ask_ms, now_ms) >= ask_every_ms;
    // An ask still out when the next is due counts as failed, so a stuck ask cannot hide a hang.
    if (state.asking) {
        if (!ask_due) return {};
        state.asking = false;
        return on_failure(state, limits, now_ms);
    }
    if (!ask_due) return {};
    state.asking = true;
    state.last_ask_ms = now_ms;
    return {health_action::ask, ++state.asks};
}

}  // namespace

health_decision next_health(health_state& state, const health_limits& limits, std::uint64_t now_ms,
                            const health_event& event, bool held) {
    switch (event.what) {
    case health_happening::server_found:
        // Everything but asks restarts, so outcomes of asks sent to the previous server never
        // match. With no last ask, the tick below asks at once.
        state = {.phase = health_phase::not_answered, .started_ms = event.started_ms, .asks = state.asks};
        break;
    case health_happening::server_gone:
        state = {.asks = state.asks};
        return {};
    case health_happening::answered:
    case health_happening::failed:
        if (!state.asking || event.ask != state.asks) return {};
        state.asking = false;
        break;
    case health_happening::tick:
        break;
    }
    if (state.phase == health_phase::no_server) return {};
    // Clearing the ask out drops its late outcome, and clearing last_ask_ms makes the first tick
    // after the hold ask.
    if (held) {
        state.asking = false;
        state.last_ask_ms.reset();
        state.silent_since_ms.reset();
        return {};
    }
    if (event.what == health_happening::answered) return on_answer(state, event);
    if (event.what == health_happening::failed) return on_failure(state, limits, now_ms);
    return on_tick(state, limits, now_ms);
}

std::uint64_t health_wait_ms(const health_state& state, std::uint64_t now_ms) {
    if (state.phase == health_phase::no_server) return ask_every_ms;
    if (state.asking) return answer_looked_for_every_ms;
    if (!state.last_ask_ms) return answer_looked_for_every_ms;  // held, or just found: the next tick asks
    const std::uint64_t waited = passed(*state.last_ask_ms, now_ms);
    // Asked at 10000 ms and now 25000 ms: sleep 15000 ms.
    return waited >= ask_every_ms ? answer_looked_for_every_ms : ask_every_ms - waited;
}

std::string ready_line(std::string_view process_word, std::optional<player_count> players) {
    std::string line = std::string(process_word) + "服务端已就绪";
    if (players)
        line += ": 玩家 " + std::to_string(players->players) + "/" + std::to_string(players->max_players);
    return line + " ";
}

std::string silent_start_line(std::string_view process_word, int minutes) {
    return std::string(process_word) + "服务端启动" + std::to_string(minutes) + "分钟后仍未应答,不检测无响应 ";
}

std::string hung_line(std::string_view process_word, int minutes) {
    return std::string(process_word) + "服务端已" + std::to_string(minutes) + "分钟无应答,重新启动 ";
}
