// The switches an operator can start the tool with, so that it watches on its own
// after the machine starts (from a scheduled task or the Startup folder):
//
//   /watch1 NAME SECONDS ... /watch4 NAME SECONDS   a slot started with that
//                                                   process name and interval
//   /restart1 HH:MM[,HH:MM...] ... /restart4 ...    the slot's planned restarts,
//                                                   local time, every day
//   /backups COUNT                                  the world backed up at each
//                                                   planned restart, the COUNT
//                                                   newest backups kept (1 to 99)
//   /stopgrace SECONDS                              how long a planned restart
//                                                   waits for a server to end
//                                                   (1 to 3600; 600 without it)
//   /log FILE                                       every log line also to FILE
//   /steamcmd PATH                                  steamcmd.exe: planned restarts
//                                                   update the server where a newer
//                                                   build is known
//   /updatecheck MINUTES                            steamcmd asked for a newer
//                                                   build every MINUTES (10 to
//                                                   1440); one found restarts the
//                                                   servers of its install to update
//   /updatelead MINUTES                             how long before such a restart
//                                                   its warnings begin (1 to 60; 15)
//   /hangcheck MINUTES                              a slot's server that answered
//                                                   once, then neither its query
//                                                   port nor RCON for MINUTES, is
//                                                   restarted (2 to 60; every slot)
//   /crashloop COUNT                                after COUNT starts in a row whose
//                                                   server was gone within 5 minutes,
//                                                   a slot waits before the next
//                                                   (2 to 20; every slot)
//
// A switch starts with "/" or "-", its letters in any case; any subset, in any
// order, each at most once. Without arguments the tool runs as it always has.
#pragma once

#include <span>
#include <string>
#include <variant>

#include "app/start_choices.h"

// The switches, or the first argument that cannot be used: an unknown one, a slot
// number outside the table, a value that is no valid time or count, or times less
// than 16 minutes apart (the value); for a switch that lacks a value or comes a
// second time, the switch as it was typed. A value is any argument that is no
// switch. The choices' needs are not looked at: the settings file may meet them.
std::variant<start_choices, std::wstring> parse_command_switches(std::span<const std::wstring> arguments);

// As parse_command_switches, and then the first switch whose need is not met, as
// typed: /restartN without /watchN, /backups or /stopgrace without any /restartN
// or /updatecheck, /updatecheck without /steamcmd or any /watchN, or /updatelead
// without /updatecheck.
std::variant<start_choices, std::wstring> parse_command_line(std::span<const std::wstring> arguments);

// The box for a command line that cannot be used: the argument, and the usage.
std::string unusable_command_line_message(std::string_view argument);
