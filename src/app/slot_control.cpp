#include "app/slot_control.h"

#include "base/controls.h"
#include "base/log.h"
#include "restarts/planned_restarts.h"
#include "restarts/server_updates.h"
#include "settings/settings.h"
#include "watchdog/slot_server.h"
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

// No check while the slot's restart stops its server, nor while steamcmd updates
// its install: a server started then would run on files half written.
void check_slot(const slot& s) {
    if (!restart_under_way(s) && !install_updating(s)) monitor_tick(s);
}

void deploy_and_confirm() {
    deploy_settings();
    const std::optional<std::string> user_dir = server_of_last_deploy();
    if (!user_dir || !server_of_folder_runs(*user_dir)) return;
    confirm_last_deploy_later();
    append_log_line("部署时服务端正在运行,服务端关闭后将再次确认本次部署的设置 ");
}

bool may_close() {
    const slot* restarting = slot_restarting();
    return !restarting ||
           ask_yes_no(std::string(restarting->process_word) + restart_word(*restart_kind_under_way(*restarting)) +
                      "进行中,现在退出,服务端将不会重新启动。仍要退出吗?");
}
