// The baseline of the start-up, memory and idle figures: the tool's window with
// the same controls, texts, font and resources, built the plainest way, with
// nothing behind it: no start-up check, no settings, no events, no timers.
// Started with --notice, it first shows the tool's start-up notice box, as the
// tool does before its window.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string_view>

#include "base/control_classes_win32.h"
#include "base/layout.h"
#include "base/wide_text_win32.h"

LRESULT CALLBACK minimal_window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = minimal_window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"MinimalWindow";
    RegisterClassExW(&window_class);
    std::array<HWND, control_count> handles{};
    handles[0] = CreateWindowExW(0, L"MinimalWindow", widen(window_title).c_str(), main_window_style,
                                 CW_USEDEFAULT, CW_USEDEFAULT, window_width, window_height, nullptr, nullptr,
                                 instance, nullptr);
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    for (const layout_row& row : layout_table) {
        if (row.kind == control_kind::timer) continue;
        const win32_class kind = win32_class_of(row.kind);
        const int height = row.kind == control_kind::combo_box ? dropped_combo_height : row.height;
        const HWND handle = CreateWindowExW(kind.ex_style, kind.name, widen(row.text).c_str(),
                                            WS_CHILD | WS_VISIBLE | kind.style, row.left, row.top, row.width,
                                            height, handles[static_cast<int>(row.parent)], nullptr, instance, nullptr);
        handles[static_cast<int>(row.name)] = handle;
        SendMessageW(handle, WM_SETFONT, font, FALSE);
        const UINT add = row.kind == control_kind::combo_box ? CB_ADDSTRING : LB_ADDSTRING;
        for (const char* item : row.items)
            SendMessageW(handle, add, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
    }
    if (std::wstring_view(arguments) == L"--notice")
        MessageBoxW(nullptr, widen("为避免带来不必要的麻烦,请仔细阅读使用说明!").c_str(), widen("信息：").c_str(),
                    MB_OK | MB_TASKMODAL);
    ShowWindow(handles[0], SW_SHOWNORMAL);
    UpdateWindow(handles[0]);
    SetFocus(handles[static_cast<int>(control::服务器名称输入框)]);  // as the tool does: its caret blinks
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
