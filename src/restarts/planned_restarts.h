// Planned restarts: at set local times a slot stops its server cleanly, backs up
// its world while it is down, and starts it again through its batch file, with
// warnings 15, 5 and 1 minutes before in the log and, where its RCON is enabled,
// in game. A slot's plan is its own while the tool runs; the restart under way is
// kept apart from it. An update restart (see server_updates.h) takes the same
// steps. With server updates, every restart waits between the backup and the
// start until the updates release it, its install updated or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restarts/rcon.h"
#include "restarts/restart_schedule.h"
#include "watchdog/slot_server.h"
#include "watchdog/slot_table.h"

// The plan the command line gives a slot (times, and with backups > 0 that many
// backups kept); kept when the slot stops, armed whenever it starts.
// A restart of the slot's plan, or one for a server update; the log names them
// "定时重启" and "更新重启".
// A hung server's restart (see slot_health.h) takes the same steps, without
// warnings, backup or update, with a grace of its own: "无响应重启".
enum class restart_kind { planned, update, hang };
std::string restart_word(restart_kind kind);

void plan_restarts(const slot& s, const std::vector<daily_time>& times, int backups);

// The server's RCON, from its Game.ini layers and its batch file, read anew each time.
rcon_settings server_rcon_settings(const server_files& server);

// How long a stopped server gets to end, for every slot.
void set_stop_grace(int seconds);

// The slot has just started: a plan logs its times and its clock starts.
void arm_planned_restarts(const slot& s);

// The slot's clock, once a second: warnings, and the restart's steps.
void schedule_tick(const slot& s);

bool restart_under_way(const slot& s);
std::optional<restart_kind> restart_kind_under_way(const slot& s);

// The install of the slot's restart under way: its server's folder as the restart
// began, whatever the slot learns meanwhile; nothing when none is under way.
std::optional<std::wstring> restart_install(const slot& s);

// From now on every restart waits for release_restart before its start.
void hold_restarts_for_updates();

// The restart has stopped the server (and backed up its world) and waits to be
// released; release_restart lets it go on to the start at its next tick.
bool waiting_for_update(const slot& s);
void release_restart(const slot& s);

// An update restart of the slot's server: its warnings (minutes before, in order)
// in the log and in game, and the restart itself, as a planned restart's.
void warn_of_update_restart(const slot& s, const std::vector<int>& minutes, const date_time& planned);
void begin_update_restart(const slot& s, const date_time& planned);

// The slot's server no longer answers: one stop request, a grace of 120 s (longer
// while its world is still written), the forced end where it outlasts it, and the
// batch file; no warnings, no backup, no update.
void begin_hang_restart(const slot& s);

// 停止监控 during the slot's restart: said, and the slot stops once the step under
// way is done; its server is not started again.
void stop_after_restart_step(const slot& s);

// The first slot whose restart is under way, for the question at exit.
const slot* slot_restarting();

