// The Win32 side of the main window: building it from the layout table, closing
// it, and the message loop.
#pragma once

#include <windows.h>

inline constexpr wchar_t main_window_class[] = L"ConanDeployWindow";

// The main window, hidden, with every control of the layout table; null when the
// platform refuses to create it.
HWND build_main_window(HINSTANCE instance);

// Queues the main window's destruction and returns at once; the message loop
// carries it out later.
void close_main_window();

// Runs until the window is gone; returns the quit code.
int run_message_loop(HWND main_window);
