// A slot as its controls work it, composed of its watching and its planned
// restarts: the button starts the slot with its plan armed, or stops it (once the
// step of a planned restart under way is done); the check pauses while a planned
// restart stops and starts the server itself.
#pragma once

#include <optional>
#include <string>

#include "watchdog/slot_table.h"

// The slot's button; a refusal shows in a box.
void toggle_monitor(const slot& s);

// Starts the stopped slot as its button does; the refusal's text when it cannot.
std::optional<std::string> start_slot(const slot& s);

// The slot's check at its timer, except during a planned restart of its server.
void check_slot(const slot& s);

// Whether the tool may close now: during a planned restart the operator is asked,
// since its server would not be started again.
bool may_close();

// The events table binds handlers without arguments: one of each per slot row.
template <std::size_t row>
void toggle_monitor_of() { toggle_monitor(slot_table[row]); }
template <std::size_t row>
void check_slot_of() { check_slot(slot_table[row]); }
