// Planned restarts: at set local times a slot stops its servers cleanly, backs up
// the world while they are down, and starts them again through its batch file,
// warning 15, 5 and 1 minutes before in the log and, through the server's RCON
// where it is enabled, in game. The slot's schedule clock ticks
// once a second, whatever its interval. Nothing here waits: the servers' end is
// looked for at each tick, and the copy runs on a worker thread whose outcome a
// tick picks up; the window answers throughout.
#include <algorithm>
#include <string>

#include "base/controls.h"
#include "base/log.h"
#include "settings/launch_switches.h"
#include "settings/profile_file.h"
#include "settings/settings_layers.h"
#include "watchdog/rcon.h"
#include "watchdog/server_stop.h"
#include "watchdog/slot_record.h"
#include "watchdog/slot_server.h"
#include "watchdog/watchdog.h"

namespace {

constexpr std::int32_t schedule_period_ms = 1000;
constexpr std::uint64_t forced_end_wait_ms = 10000;  // for processes ended by force to be gone

std::int64_t now_seconds() { return local_seconds(current_time()); }

void say(const slot& s, const std::string& words) { append_log_line(std::string(s.process_word) + words + " "); }

// The slot's server's RCON, from its Game.ini layers and the slot's batch file,
// read anew before each warning.
rcon_settings slot_rcon_settings(const slot& s) {
    const auto bytes = [&](const config_file& file) {
        const std::optional<std::wstring> path = slot_config_file(s, file);
        return path ? read_file_bytes(*path).value_or("") : std::string();
    };
    return rcon_settings_of(bytes(config_files::default_game), bytes(config_files::saved_game),
                            read_batch_file(s.batch_file));
}

// A warning for the players in game, on its way; that RCON is off is said once a
// planned restart, at its first warning.
void warn_players(const slot& s, planned_restarts& planned, const planned_event& event) {
    const rcon_settings rcon = slot_rcon_settings(s);
    if (!rcon.enabled) {
        const std::int64_t restart = local_seconds(event.restart);
        if (planned.rcon_off_said_for != restart) say(s, "RCON通知失败: 未启用RCON");
        planned.rcon_off_said_for = restart;
        return;
    }
    if (planned.in_game_warning) return;  // the one before has five seconds; warnings are minutes apart
    planned.in_game_warning = start_rcon_warning(rcon.port, rcon.password, event.minutes_before);
    planned.in_game_warning_minutes = event.minutes_before;
}

void say_how_the_players_were_warned(const slot& s, planned_restarts& planned) {
    if (!planned.in_game_warning) return;
    const std::optional<rcon_warning_outcome> outcome = planned.in_game_warning->result();
    if (!outcome) return;
    planned.in_game_warning.reset();
    if (outcome->delivered)
        say(s, "已通过RCON通知玩家: " + std::to_string(planned.in_game_warning_minutes) + "分钟后重启");
    else
        say(s, "RCON通知失败: " + outcome->failure);
}

// After a step: the slot stops now if 停止监控 was pressed meanwhile.
bool stopped_after_step(const slot& s, planned_restarts& planned) {
    if (!planned.stop_after_step) return false;
    planned.step = planned_step::none;
    stop_monitor(s);
    return true;
}

// Whether anything of the slot's server still runs: its own processes, and while
// the slot holds back, what its last restart started. A list that cannot be had
// counts as running: nothing is copied or started on a guess.
bool server_still_runs(const slot& s, slot_record& record) {
    return slot_server_running(s) != false || recorded_running(record.last_restart) == true;
}

void fail_restart(const slot& s, slot_record& record, std::string_view why) {
    record.planned.step = planned_step::none;
    say(s, "定时重启失败: " + std::string(why));
    stopped_after_step(s, record.planned);
}

// The last step: the batch file, as a crash restart runs it, and the closing
// line; never while the server runs again (a loop in the batch file, another
// tool), which would put a second server on the same world.
void start_again(const slot& s, slot_record& record) {
    if (server_still_runs(s, record)) return fail_restart(s, record, "服务端已在运行,未重新启动");
    record.planned.step = planned_step::none;
    if (!run_recorded(s.batch_file, record.last_restart)) append_log_line(s.restart_failed_line);
    record.held_back_said = false;
    say(s, "定时重启完成");
}

void servers_ended(const slot& s, slot_record& record) {
    planned_restarts& planned = record.planned;
    if (stopped_after_step(s, planned)) return;
    if (planned.backups <= 0) return start_again(s, record);
    const std::optional<std::wstring> folder = slot_saved_folder(s);
    if (!folder) {
        say(s, "存档备份失败,继续重启: 无法确定存档文件夹(" + std::string(s.batch_file) + "的-userdir=含有%)");
        return start_again(s, record);
    }
    planned.step = planned_step::backing_up;
    planned.backup = start_backup(*folder, planned.restart, planned.backups);
}

// Ctrl+C to each of the slot's own processes; one whose console cannot be
// reached is ended at once.
void begin_restart(const slot& s, slot_record& record, const date_time& restart) {
    planned_restarts& planned = record.planned;
    planned.restart = restart;
    planned.step = planned_step::stopping;
    planned.forced = false;
    planned.stop_asked_ms = steady_ms();
    say(s, "定时重启: 正在关闭服务端");
    for (const unsigned long id : slot_server_ids(s).value_or(std::vector<unsigned long>{}))
        if (!ask_to_end(id)) end_process(id);
}

// The grace is over: each of the slot's processes that still runs is ended, and
// said by its id.
void end_by_force(const slot& s, int grace_seconds) {
    for (const unsigned long id : slot_server_ids(s).value_or(std::vector<unsigned long>{}))
        if (end_process(id))
            say(s, "定时重启: 服务端" + std::to_string(grace_seconds) + "秒内未退出,已强制结束(进程号 " +
                       std::to_string(id) + ")");
}

// The step under way, looked at once a tick. After the forced end the slot waits
// out the time that ended processes take to be gone before it looks again: a
// batch file that starts its server again at once (a goto loop) must be seen then,
// not slip through in the moment between the end and the new start.
void advance(const slot& s, slot_record& record) {
    planned_restarts& planned = record.planned;
    if (planned.step == planned_step::stopping) {
        const std::uint64_t waited = steady_ms() - planned.stop_asked_ms;
        const int grace_seconds = stop_grace_seconds();
        const std::uint64_t grace_ms = static_cast<std::uint64_t>(grace_seconds) * 1000;
        if (!planned.forced) {
            if (!server_still_runs(s, record)) return servers_ended(s, record);
            if (waited < grace_ms) return;
            end_by_force(s, grace_seconds);
            planned.forced = true;
            return;
        }
        if (waited < grace_ms + forced_end_wait_ms) return;
        if (server_still_runs(s, record)) return fail_restart(s, record, "服务端未能结束,未备份,未重新启动");
        return servers_ended(s, record);
    }
    if (planned.step == planned_step::backing_up) {
        const std::optional<backup_outcome> outcome = planned.backup->result();
        if (!outcome) return;
        planned.backup.reset();
        say(s, outcome->backed_up ? "存档已备份: " + outcome->text : "存档备份失败,继续重启: " + outcome->text);
        if (stopped_after_step(s, planned)) return;
        start_again(s, record);
    }
}

}  // namespace

void plan_restarts(const slot& s, const std::vector<daily_time>& times, int backups) {
    if (times.empty()) return;
    planned_restarts& planned = record_of(s).planned;
    planned.times = times;
    planned.backups = backups;
    planned.looked_at = now_seconds() - 1;  // what lies before the start is not given
    say(s, "定时重启时间: " + daily_times_text(times));
    set_period(s.schedule_timer, schedule_period_ms);
}

void schedule_tick(const slot& s) {
    slot_record& record = record_of(s);
    planned_restarts& planned = record.planned;
    const std::int64_t now = now_seconds();
    for (const planned_event& event : due_events(planned.times, planned.looked_at, now)) {
        if (event.minutes_before > 0) {
            say(s, "将在" + std::to_string(event.minutes_before) + "分钟后定时重启");
            warn_players(s, planned, event);
        } else if (planned.step == planned_step::none)
            begin_restart(s, record, event.restart);
    }
    planned.looked_at = std::max(planned.looked_at, now);
    say_how_the_players_were_warned(s, planned);
    advance(s, record);
}
