// The deploy of the server settings, and what a deploy made while the server ran
// keeps to be confirmed.
#pragma once

#include <optional>
#include <string>

// On 按钮1: controls to files, each file replaced at once with all of its changed
// keys or left whole; the log line on success, one box naming the files otherwise.
void deploy_settings();

// A deploy while the server runs (see deploy_undone.h). The -userdir= of the
// server whose files the last deploy changed (as StartServer.bat gave it then);
// nothing when it changed none. The caller, which knows whether that server runs,
// keeps the changes to be confirmed before the server next starts.
std::optional<std::string> server_of_last_deploy();
void confirm_last_deploy_later();

// The -userdir= of the server whose deploy waits to be confirmed; nothing when
// none waits.
std::optional<std::string> user_dir_to_confirm();

// Just before the tool starts that server: writes again each setting its stop
// undid, and says which. A file that cannot be written keeps its settings waiting
// for the next start; the others are settled.
void rewrite_undone_deploy();
