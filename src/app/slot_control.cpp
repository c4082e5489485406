#include "app/slot_control.h"

#include "base/controls.h"
#include "base/message_box.h"
#include "health/slot_health.h"
#include "restarts/planned_restarts.h"
#include "updates/server_updates.h"
#include "watchdog/monitor_slots.h"

void toggle_monitor(const slot& s) {
    if (read_caption(s.button) != caption_stopped) {
        if (restart_under_way(s)) return stop_after_restart_step(s);
        return stop_monitor(s);
    }
    if (const auto refusal = start_slot(s)) show_message(*refusal);
}

std::optional<std::string> start_slot(const slot& s) {
    std::optional<std::string> refusal = start_monitor(s);
    if (refusal) return refusal;
    arm_planned_restarts(s);
    forget_health(s);
    return std::nullopt;
}

// No check while the slot's restart stops its server, nor while steamcmd updates
// its install: a server started then would run on files half written.
void check_slot(const slot& s) {
    if (!restart_under_way(s) && !install_updating(s)) monitor_tick(s);
}

bool may_close() {
    const slot* restarting = slot_restarting();
    return !restarting ||
           ask_yes_no(std::string(restarting->process_word) + restart_word(*restart_kind_under_way(*restarting)) +
                      "进行中,现在退出,服务端将不会重新启动。仍要退出吗?");
}
