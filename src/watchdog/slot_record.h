// All that a slot keeps beside its controls, in one record per slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "watchdog/rcon_warning.h"
#include "watchdog/restart_job.h"
#include "watchdog/restart_schedule.h"
#include "watchdog/server_identity.h"
#include "watchdog/server_processes.h"
#include "watchdog/slot_table.h"
#include "watchdog/world_backup.h"

// Where a planned restart is: between its steps it waits for the servers to end,
// then for the backup's worker; the batch file's run and the closing line follow
// at once.
enum class planned_step { none, stopping, backing_up };

struct planned_restarts {
    std::vector<daily_time> times;  // none planned when empty
    int backups = 0;                // how many backups to keep; 0: none made
    std::int64_t looked_at = 0;     // the latest moment the schedule has looked at (local_seconds)
    planned_step step = planned_step::none;
    date_time restart{};            // the planned moment of the restart under way
    std::uint64_t stop_asked_ms = 0;
    bool forced = false;            // the grace is over and what still ran was ended
    std::shared_ptr<backup_work> backup;
    bool stop_after_step = false;   // 停止监控 was pressed during the restart
    std::shared_ptr<rcon_warning_work> in_game_warning;  // on its way to the players
    int in_game_warning_minutes = 0;
    std::int64_t rcon_off_said_for = -1;  // the restart (local_seconds) for which "RCON off" was said
};

struct slot_record {
    restart_job last_restart;  // let go once the slot's server is seen again
    bool held_back_said = false;
    slot_server server;         // from the batch file, then from what the last restart started
    held_process found;         // the slot's server as last found
    bool by_name_said = false;  // that it cannot tell its server from others of the name
    planned_restarts planned;
};

slot_record& record_of(const slot& s);
