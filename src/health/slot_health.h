// Whether each started slot's server serves (/hangcheck MINUTES): a process can
// run and serve nobody. While the slot holds its own server's process, the server
// is asked every 30 s on a worker (A2S_INFO at its query port, and an RCON login
// where RCON is enabled; either answering means it serves), driven by one clock for
// all slots through the health state machine (server_health.h): it sleeps until
// the next ask is due, so that a tool whose servers answer wakes twice in 30 s
// (each second while an ask is out or judging is held). Ready is
// said once; a server that answered once and then no more for MINUTES is restarted
// as a hung server (begin_hang_restart). Nothing is judged while a restart of the
// slot is under way, while its install updates, or while the slot holds back a
// server that dies after each start, nor for a server whose query port cannot be
// known (said once). Without /hangcheck nothing here acts.
#pragma once

#include "watchdog/slot_table.h"

void set_hang_check(int minutes);

// The hang checks' clock: each started slot's server found, asked and judged.
void health_clock_tick();

// The slot starts: what was asked and judged before is forgotten.
void forget_health(const slot& s);
