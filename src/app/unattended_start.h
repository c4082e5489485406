// The switches the tool is started with, from a scheduled task or the Startup
// folder, where nobody may be at the screen: they are taken at start-up and
// carried out once the window shows.
#pragma once

#include <string>
#include <vector>

// The program's arguments, without its own name.
std::vector<std::wstring> command_line_arguments();

// A command line that cannot be parsed gets its box now, and the tool runs as if
// it had none; one that can is kept for start_unattended.
void take_command_line(const std::vector<std::wstring>& arguments);

// Opens the log file and starts every slot the command line names, in slot order,
// each as its button would, with the restarts planned for it; whatever cannot be, the log file or a slot, is left
// out and the others go on. Only then is each refusal logged, a slot's after its
// word ("进程三: ..."), and one box lists them all, one a line in that form; a
// single refusal keeps the words its button would show.
void start_unattended();
