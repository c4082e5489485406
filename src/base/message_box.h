// The one message box convention: failures at a button press and start-up notices.
// Defined only in the tool itself: a benchmark that links the libraries without
// them brings its own definitions.
#pragma once

#include <string_view>

// A task-modal box titled "信息：" with one OK button and no owner. The wait keeps
// dispatching the thread's timer ticks, so running monitors go on meanwhile.
void show_message(std::string_view text);

// The same box with 是 and 否: whether 是 was chosen.
bool ask_yes_no(std::string_view text);
