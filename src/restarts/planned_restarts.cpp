// The planned restart's steps, in the order they come. Nothing here waits: each
// step is looked at once a second by the slot's schedule clock, and what takes
// long (the RCON exchange, the world's copy) runs on a worker thread whose outcome
// a tick takes. The window answers throughout.
//
//   begin_restart        the stop request: RCON "shutdown", or Ctrl+C, once
//   asking_server        waits for the RCON outcome; a failure falls back to Ctrl+C
//   waiting_for_end      waits for the server to end: the grace, up to three graces
//                        while its world is written; then ends it by force
//   waiting_after_force  waits 10 s for the ended processes; a server still there
//                        fails the restart
//   waiting_for_turn     waits while another slot's backup runs (one at a time)
//   backing_up           waits for the copy
//   waiting_for_update   with server updates, waits to be released (server_updates.h)
//   start_again          the batch file, never while the server runs again
//
// A restart ends done ("定时重启完成"), failed ("定时重启失败: ..."), or stopped
// (停止监控 pressed meanwhile: the slot stops once the step under way is done). An
// update restart's lines say "更新重启" instead; a hung server's say "无响应重启",
// and it has a grace of its own and goes from the end to the start, with no
// backup and no wait for the updates.
#include "restarts/planned_restarts.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/controls.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/run_directory.h"
#include "base/whole_file.h"
#include "base/wide_text_win32.h"
#include "restarts/rcon.h"
#include "restarts/rcon_exchange.h"
#include "restarts/server_stop.h"
#include "restarts/stop_request.h"
#include "restarts/world_backup.h"
#include "watchdog/monitor_slots.h"
#include "watchdog/server_identity.h"
#include "watchdog/server_processes.h"
#include "watchdog/slot_server.h"

namespace {

constexpr std::int32_t schedule_period_ms = 1000;
constexpr std::uint64_t forced_end_wait_ms = 10000;  // for processes ended by force to be gone

int stop_grace_seconds = default_stop_grace_seconds;
constexpr int hang_stop_grace_seconds = 120;  // a hung server saves nothing worth waiting long for
bool held_for_updates = false;

enum class restart_step {
    asking_server,
    waiting_for_end,
    waiting_after_force,
    waiting_for_turn,
    backing_up,
    waiting_for_update
};

// The restart under way.
struct restart_progress {
    restart_kind kind = restart_kind::planned;
    date_time planned;
    std::wstring install;  // the server's folder as the restart began: what an update updates
    restart_step step = restart_step::waiting_for_end;
    std::uint64_t stop_asked_ms = 0, forced_ms = 0;
    bool world_written_said = false;
    bool stop_after_step = false;
    bool released = false;  // by the updates, to start
    std::shared_ptr<rcon_work> shutdown;
    std::shared_ptr<backup_work> backup;
};

// What RCON showed around one planned restart: said once, and a refused password
// not tried again until the next.
struct rcon_notes {
    std::int64_t restart = -1;  // the planned restart (local seconds) they belong to
    bool off_said = false, password_refused = false;
    std::shared_ptr<rcon_work> warning;  // on its way to the players
    std::vector<int> warning_minutes;
};

struct slot_restarts {
    std::vector<daily_time> times;  // the plan; none when empty
    int backups = 0;                // how many backups to keep; 0: none made
    schedule_state schedule;
    std::optional<restart_progress> under_way;
    rcon_notes rcon;
};

std::array<slot_restarts, slot_table.size()> restarts;
const slot* backup_turn = nullptr;  // the slot whose backup runs

slot_restarts& restarts_of(const slot& s) { return restarts[slot_index(s)]; }

void say(const slot& s, const std::string& words) { append_log_line(std::string(s.process_word) + words + " "); }

// A line of the restart under way, after its word: "定时重启: 正在关闭服务端".
void say_step(const slot& s, const restart_progress& progress, const std::string& words) {
    say(s, restart_word(progress.kind) + words);
}

schedule_clock clock_now() { return {local_seconds(current_time()), utc_seconds()}; }

rcon_notes& notes_for(slot_restarts& r, const date_time& restart) {
    const std::int64_t moment = local_seconds(restart);
    if (r.rcon.restart != moment) {
        r.rcon.restart = moment;
        r.rcon.off_said = r.rcon.password_refused = false;
    }
    return r.rcon;
}

// Warnings due in one tick, each in the log, and for the players in order on one
// connection.
void warn(const slot& s, slot_restarts& r, const std::vector<planned_event>& warnings, restart_kind kind) {
    if (warnings.empty()) return;
    for (const planned_event& warning : warnings)
        say(s, "将在" + std::to_string(warning.minutes_before) + "分钟后" + restart_word(kind));
    rcon_notes& notes = notes_for(r, warnings.back().restart);
    const rcon_settings rcon = server_rcon_settings(slot_server_files(s));
    if (!rcon.enabled) {
        if (!notes.off_said) say(s, "RCON通知失败: 未启用RCON");
        notes.off_said = true;
        return;
    }
    if (notes.password_refused || notes.warning) return;  // the one before has five seconds; warnings are minutes apart
    std::vector<std::string> broadcasts;
    notes.warning_minutes.clear();
    for (const planned_event& warning : warnings) {
        broadcasts.push_back("broadcast " + rcon_warning_text(warning.minutes_before, kind == restart_kind::update));
        notes.warning_minutes.push_back(warning.minutes_before);
    }
    notes.warning = start_rcon_commands(rcon.port, rcon.password, std::move(broadcasts), true);
}

void say_how_the_players_were_warned(const slot& s, slot_restarts& r) {
    rcon_notes& notes = r.rcon;
    if (!notes.warning) return;
    const std::optional<rcon_outcome> outcome = notes.warning->result();
    if (!outcome) return;
    notes.warning.reset();
    if (!outcome->delivered) {
        notes.password_refused = notes.password_refused || outcome->password_refused;
        return say(s, "RCON通知失败: " + outcome->failure);
    }
    for (const int minutes : notes.warning_minutes)
        say(s, "已通过RCON通知玩家: " + std::to_string(minutes) + "分钟后重启");
}

// The restart ends, with its last line; the slot stops now if 停止监控 was pressed.
void finish(const slot& s, slot_restarts& r, const std::string& last_line) {
    const bool stop = r.under_way->stop_after_step;
    r.under_way.reset();
    if (!last_line.empty()) say(s, last_line);
    if (stop) stop_monitor(s);
}

// Ctrl+C once into each console of the slot's server; a process whose console
// cannot be reached is ended at once.
void send_ctrl_c(const slot& s, restart_progress& progress) {
    progress.step = restart_step::waiting_for_end;
    std::vector<unsigned long> reached;
    bool sent = false;
    for (const unsigned long id : slot_server_ids(s).value_or(std::vector<unsigned long>{})) {
        if (std::ranges::find(reached, id) != reached.end()) continue;  // its console had it
        if (const auto on_console = raise_ctrl_c(id)) {
            sent = true;
            reached.insert(reached.end(), on_console->begin(), on_console->end());
        } else if (end_process(id)) {
            say_step(s, progress, ": 无法请求服务端关闭,已强制结束(进程号 " + std::to_string(id) + ")");
        }
    }
    if (sent) say_step(s, progress, ": 已向服务端控制台发送Ctrl+C");
}

// An update restart of the slot's install (its own or another slot's) is under way.
bool update_restart_of_install_under_way(const slot& s) {
    const std::wstring folder = slot_server_folder(s);
    return std::ranges::any_of(restarts, [&](const slot_restarts& other) {
        return other.under_way && other.under_way->kind == restart_kind::update &&
               same_folder(other.under_way->install, folder);
    });
}

void begin_restart(const slot& s, slot_restarts& r, const date_time& planned, restart_kind kind) {
    if (kind == restart_kind::planned && update_restart_of_install_under_way(s))
        return say(s, "定时重启已跳过: 更新重启进行中");
    if (r.under_way) return say(s, restart_word(kind) + "已跳过: 上一次" + restart_word(r.under_way->kind) + "尚未完成");
    const bool password_refused = notes_for(r, planned).password_refused;
    const server_files server = slot_server_files(s);
    restart_progress& progress = r.under_way.emplace();
    progress.kind = kind;
    progress.planned = planned;
    progress.install = server.folder;
    progress.stop_asked_ms = steady_ms();
    say_step(s, progress, ": 正在关闭服务端");
    const rcon_settings rcon = server_rcon_settings(server);
    switch (choose_stop_request(rcon.enabled, password_refused)) {
        case stop_request::rcon_shutdown:
            progress.step = restart_step::asking_server;
            progress.shutdown = start_rcon_commands(rcon.port, rcon.password, {"shutdown"}, false);
            return;
        case stop_request::ctrl_c_password_refused:
            say(s, "RCON关闭请求失败: 密码错误");
            [[fallthrough]];
        case stop_request::ctrl_c:
            return send_ctrl_c(s, progress);
    }
}

// The world: the slot's server's Saved folder, and its own backups folder in the
// server's folder, named in the log relative to the tool's folder where it lies
// below it.
std::optional<backup_request> backup_request_of(const slot& s, const slot_restarts& r) {
    const server_files server = slot_server_files(s);
    const std::optional<std::wstring> saved = saved_folder_of(server);
    if (!saved) return std::nullopt;
    const std::wstring user_dir_folder = whole_folder(server.folder, *saved + L"\\..");
    const std::wstring backups = server.folder + L"\\" + world_backups_folder(widen(server.user_dir), user_dir_folder);
    const std::wstring& tool = run_directory();
    const std::wstring shown = lies_in_folder(backups, tool) ? backups.substr(tool.size() + 1) : backups;
    return backup_request{*saved, backups, narrow(shown), r.under_way->planned, r.backups};
}

void start_again(const slot& s, slot_restarts& r) {
    const std::string word = restart_word(r.under_way->kind);
    if (slot_server_or_restart_runs(s)) return finish(s, r, word + "失败: 服务端已在运行,未重新启动");
    finish(s, r, restart_server(s) ? word + "完成" : "");
}

// Released by the updates where they are held for (the install updated or not),
// then the start.
void update_then_start_again(const slot& s, slot_restarts& r) {
    restart_progress& progress = *r.under_way;
    progress.step = restart_step::waiting_for_update;
    if (progress.stop_after_step) return finish(s, r, "");
    if (held_for_updates && !progress.released && progress.kind != restart_kind::hang) return;
    start_again(s, r);
}

void take_backup_turn(const slot& s, slot_restarts& r) {
    restart_progress& progress = *r.under_way;
    if (progress.stop_after_step) return finish(s, r, "");
    if (backup_turn && backup_turn != &s) return;
    const std::optional<backup_request> request = backup_request_of(s, r);
    if (!request) {
        say(s, "存档备份失败,继续重启: 无法确定存档文件夹(" + std::string(s.batch_file) + "的-userdir=含有%)");
        return update_then_start_again(s, r);
    }
    backup_turn = &s;
    progress.step = restart_step::backing_up;
    progress.backup = start_backup(*request);
}

void servers_ended(const slot& s, slot_restarts& r) {
    if (r.under_way->stop_after_step) return finish(s, r, "");
    if (r.backups <= 0 || r.under_way->kind == restart_kind::hang) return update_then_start_again(s, r);
    r.under_way->step = restart_step::waiting_for_turn;
    take_backup_turn(s, r);
}

// Each of the slot's processes that still runs is ended, and said by its id.
void end_by_force(const slot& s, const restart_progress& progress, std::int64_t seconds) {
    for (const unsigned long id : slot_server_ids(s).value_or(std::vector<unsigned long>{}))
        if (end_process(id))
            say_step(s, progress,
                     ": 服务端" + std::to_string(seconds) + "秒内未退出,已强制结束(进程号 " + std::to_string(id) + ")");
}

std::optional<std::int64_t> seconds_since_slot_world_written(const slot& s) {
    const std::optional<std::wstring> saved = saved_folder_of(slot_server_files(s));
    return saved ? seconds_since_world_written(*saved) : std::nullopt;
}

// The step under way, looked at once a tick.
void advance(const slot& s, slot_restarts& r) {
    restart_progress& progress = *r.under_way;
    switch (progress.step) {
        case restart_step::asking_server: {
            const std::optional<rcon_outcome> outcome = progress.shutdown->result();
            if (!outcome) return;
            progress.shutdown.reset();
            if (outcome->delivered) {
                progress.step = restart_step::waiting_for_end;
                return say_step(s, progress, ": 已通过RCON请求服务端关闭");
            }
            r.rcon.password_refused = r.rcon.password_refused || outcome->password_refused;
            say(s, "RCON关闭请求失败: " + outcome->failure);
            return send_ctrl_c(s, progress);
        }
        case restart_step::waiting_for_end: {
            if (!slot_server_or_restart_runs(s)) return servers_ended(s, r);
            const auto waited = static_cast<std::int64_t>((steady_ms() - progress.stop_asked_ms) / 1000);
            const int grace = progress.kind == restart_kind::hang ? hang_stop_grace_seconds : stop_grace_seconds;
            const stop_wait wait = after_stop_request(
                waited, grace, waited >= grace ? seconds_since_slot_world_written(s) : std::nullopt,
                progress.world_written_said);
            if (wait.step == stop_wait_step::wait) return;
            if (wait.step == stop_wait_step::wait_world_written) {
                if (!progress.world_written_said) say_step(s, progress, ": 存档仍在写入,继续等待");
                progress.world_written_said = true;
                return;
            }
            end_by_force(s, progress, wait.seconds);
            progress.step = restart_step::waiting_after_force;
            progress.forced_ms = steady_ms();
            return;
        }
        case restart_step::waiting_after_force:
            if (steady_ms() - progress.forced_ms < forced_end_wait_ms) return;
            if (slot_server_or_restart_runs(s))
                return finish(s, r, restart_word(progress.kind) + "失败: 服务端未能结束,未备份,未重新启动");
            return servers_ended(s, r);
        case restart_step::waiting_for_turn:
            return take_backup_turn(s, r);
        case restart_step::backing_up: {
            const std::optional<backup_outcome> outcome = progress.backup->result();
            if (!outcome) return;
            progress.backup.reset();
            backup_turn = nullptr;
            say(s, outcome->backed_up ? "存档已备份: " + outcome->text : "存档备份失败,继续重启: " + outcome->text);
            if (progress.stop_after_step) return finish(s, r, "");
            return update_then_start_again(s, r);
        }
        case restart_step::waiting_for_update:
            return update_then_start_again(s, r);
    }
}

}  // namespace

rcon_settings server_rcon_settings(const server_files& server) {
    const auto bytes = [&](const config_file& file) {
        const std::optional<std::wstring> path = config_file_of(server, file);
        return path ? read_file_bytes(*path).value_or("") : std::string();
    };
    return rcon_settings_of(bytes(config_files::default_game), bytes(config_files::saved_game), server.batch_file);
}

std::string restart_word(restart_kind kind) {
    switch (kind) {
        case restart_kind::update:
            return "更新重启";
        case restart_kind::hang:
            return "无响应重启";
        case restart_kind::planned:
            break;
    }
    return "定时重启";
}

void plan_restarts(const slot& s, const std::vector<daily_time>& times, int backups) {
    slot_restarts& r = restarts_of(s);
    r.times = times;
    r.backups = backups;
}

void set_stop_grace(int seconds) { stop_grace_seconds = seconds; }

void arm_planned_restarts(const slot& s) {
    slot_restarts& r = restarts_of(s);
    if (r.times.empty()) return;
    // What lies before the start is not given; restarts already given stay given.
    r.schedule.looked_at = schedule_from(clock_now()).looked_at;
    say(s, "定时重启时间: " + daily_times_text(r.times));
    set_period(s.schedule_timer, schedule_period_ms);
}

void schedule_tick(const slot& s) {
    slot_restarts& r = restarts_of(s);
    std::vector<planned_event> warnings;
    for (const planned_event& event : due_events(r.times, r.schedule, clock_now())) {
        if (event.minutes_before > 0) {
            warnings.push_back(event);
            continue;
        }
        warn(s, r, std::exchange(warnings, {}), restart_kind::planned);
        begin_restart(s, r, event.restart, restart_kind::planned);
    }
    warn(s, r, warnings, restart_kind::planned);
    say_how_the_players_were_warned(s, r);
    if (r.under_way) advance(s, r);
}

bool restart_under_way(const slot& s) { return restarts_of(s).under_way.has_value(); }

std::optional<std::wstring> restart_install(const slot& s) {
    const auto& under_way = restarts_of(s).under_way;
    return under_way ? std::optional(under_way->install) : std::nullopt;
}

std::optional<restart_kind> restart_kind_under_way(const slot& s) {
    const auto& under_way = restarts_of(s).under_way;
    return under_way ? std::optional(under_way->kind) : std::nullopt;
}

void hold_restarts_for_updates() { held_for_updates = true; }

bool waiting_for_update(const slot& s) {
    const auto& under_way = restarts_of(s).under_way;
    return under_way && under_way->step == restart_step::waiting_for_update && !under_way->released;
}

void release_restart(const slot& s) {
    if (waiting_for_update(s)) restarts_of(s).under_way->released = true;
}

void warn_of_update_restart(const slot& s, const std::vector<int>& minutes, const date_time& planned) {
    std::vector<planned_event> warnings;
    for (const int before : minutes) warnings.push_back({before, planned});
    warn(s, restarts_of(s), warnings, restart_kind::update);
}

void begin_update_restart(const slot& s, const date_time& planned) {
    begin_restart(s, restarts_of(s), planned, restart_kind::update);
    set_period(s.schedule_timer, schedule_period_ms);  // its steps, as a planned restart's
}

void begin_hang_restart(const slot& s) {
    begin_restart(s, restarts_of(s), current_time(), restart_kind::hang);
    set_period(s.schedule_timer, schedule_period_ms);
}

void stop_after_restart_step(const slot& s) {
    restart_progress& progress = *restarts_of(s).under_way;
    if (!progress.stop_after_step) say_step(s, progress, "进行中,当前步骤完成后停止监控,服务端不会重新启动");
    progress.stop_after_step = true;
}

const slot* slot_restarting() {
    for (const slot& s : slot_table)
        if (restart_under_way(s)) return &s;
    return nullptr;
}
