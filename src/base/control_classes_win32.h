// The platform's window class and styles behind each kind of control. The tool's
// window and the benchmarks' baseline window both take their controls from here.
#pragma once

#include <windows.h>

#include "base/layout.h"

struct win32_class {
    const wchar_t* name;
    DWORD style;
    DWORD ex_style;
};

inline win32_class win32_class_of(control_kind kind) {
    switch (kind) {
        case control_kind::group_box:
            return {L"Button", BS_GROUPBOX, 0};
        case control_kind::label:
            return {L"Static", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0};
        case control_kind::edit_box:
            return {L"Edit", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case control_kind::combo_box:
            return {L"ComboBox", WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case control_kind::button:
            return {L"Button", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 0};
        case control_kind::list_box:
            return {L"ListBox", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
        default:
            return {nullptr, 0, 0};
    }
}

inline constexpr DWORD main_window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr int dropped_combo_height = 160;  // a combo box's height with its list open
