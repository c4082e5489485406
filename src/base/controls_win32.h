// The Win32 handles and ids behind the controls of the layout table.
#pragma once

#include <windows.h>

#include "base/layout.h"

HWND handle_of(control name);  // the main window for 窗口; null for timers
void remember_handle(control name, HWND handle);
UINT_PTR win32_id_of(control name);
bool control_of_win32_id(UINT_PTR id, control& name);
