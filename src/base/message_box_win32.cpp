// The one message box convention: titled "信息：", no owner, task-modal.
#include <windows.h>

#include "base/message_box.h"
#include "base/wide_text_win32.h"

namespace {

// No owner and task-modal: the box stands alone and disables every window of this
// thread, while its own loop still delivers the main window's timers.
int message_box(std::string_view text, UINT buttons) {
    static const std::wstring title = widen("信息：");
    return MessageBoxW(nullptr, widen(text).c_str(), title.c_str(), buttons | MB_TASKMODAL);
}

}  // namespace

void show_message(std::string_view text) { message_box(text, MB_OK); }

bool ask_yes_no(std::string_view text) { return message_box(text, MB_YESNO) == IDYES; }
