// Whether each started slot's server serves (/hangcheck MINUTES): a process can
// run and serve nobody. While the slot holds its own server's process, the server
// is asked every 30 s on a worker (A2S_INFO at its query port, and an RCON login
// where RCON is enabled; either answering means it serves), driven by the slot's
// one-second clock through the health state machine (server_health.h). Ready is
// said once; a server that answered once and then no more for MINUTES is restarted
// as a hung server (begin_hang_restart). Nothing is judged while a restart of the
// slot is under way, while its install updates, or while the slot holds back a
// server that dies after each start, nor for a server whose query port cannot be
// known (said once). Without /hangcheck nothing here acts.
#pragma once

#include "watchdog/slot_table.h"

void set_hang_check(int minutes);
bool hang_check_set();

// The slot's one-second clock.
void health_tick(const slot& s);

// The slot starts: what was asked and judged before is forgotten.
void forget_health(const slot& s);
