#include "app/slot_control.h"

#include "base/controls.h"
#include "base/log.h"
#include "restarts/planned_restarts.h"
#include "watchdog/watchdog.h"

void toggle_monitor(const slot& s) {
    if (read_caption(s.button) != caption_stopped) {
        if (restart_under_way(s)) return stop_after_restart_step(s);
        return stop_monitor(s);
    }
    if (const auto refusal = start_slot(s)) show_message(*refusal);
}

std::optional<std::string> start_slot(const slot& s) {
    std::optional<std::string> refusal = start_monitor(s);
    if (!refusal) arm_planned_restarts(s);
    return refusal;
}

void check_slot(const slot& s) {
    if (!restart_under_way(s)) monitor_tick(s);
}

bool may_close() {
    const slot* restarting = slot_restarting();
    return !restarting ||
           ask_yes_no(std::string(restarting->process_word) + "定时重启进行中,现在退出,服务端将不会重新启动。仍要退出吗?");
}
