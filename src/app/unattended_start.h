// What the tool is started with, from a scheduled task or the Startup folder,
// where nobody may be at the screen: the settings file and the switches, taken at
// start-up and carried out once the window shows.
#pragma once

#include <string>
#include <vector>

// The program's arguments, without its own name.
std::vector<std::wstring> command_line_arguments();

// The settings file beside the tool and the command line, the second over the
// first: what they ask for is kept for start_unattended. Where either cannot be
// used, its box is shown now and the tool runs as if it had neither. True when
// the start-up notice is to be shown: nothing watches at once, so the operator is
// at the screen.
bool take_start_choices(const std::vector<std::wstring>& arguments);

// Opens the log file, fills each slot's row that is given and starts each slot
// that is to watch, in slot order,
// each as its button would, with the restarts planned for it; whatever cannot be, the log file or a slot, is left
// out and the others go on. Only then is each refusal logged, a slot's after its
// word ("进程三: ..."), and one box lists them all, one a line in that form; a
// single refusal keeps the words its button would show.
void start_unattended();
