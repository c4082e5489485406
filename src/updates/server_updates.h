// Server updates through steamcmd (switches /steamcmd, /updatecheck, /updatelead).
// Every so many minutes steamcmd is asked for the newest build of the branch each
// install follows, an install being the folder a started slot's server lies in
// (one however many slots). A newer build plans an update restart of every slot
// whose server lies in that install: the warnings and steps of a planned restart,
// and once all of their servers are down, one steamcmd app_update; the manifest
// after it is the only proof. A planned restart updates its install between the
// stop and the start where a newer build is known and no other server of the
// install runs. Only one steamcmd runs at a time, on a worker thread; an update
// that failed is not tried by an update restart again. Without /steamcmd nothing
// here acts.
#pragma once

#include <optional>
#include <string>

#include "watchdog/slot_table.h"

// steamcmd.exe (whole); checks every so many minutes, or none; how far ahead an
// update restart is planned.
void set_server_updates(const std::wstring& steamcmd, std::optional<int> check_minutes, int lead_minutes);

// The updates' clock, once a second: checks, update restarts, update runs, and the
// restarts that wait to be released to their start.
void update_tick();

// steamcmd updates the slot's install, or the install in that folder, now:
// nothing of it may start.
bool install_updating(const slot& s);
bool folder_updating(const std::wstring& folder);
