// Stands in for a game server started with -log: a console program that ends
// cleanly on Ctrl+C, after appending "saved" to the file after --save-to, as the
// server saves its world on the way out; with --save-for SECONDS it first goes on
// writing that file (its time stamp, once a second) for so long, as a big world's
// save does. With --ignore-ctrl-c it takes no notice and runs until it is ended.
// Ends by itself after five minutes, so that one a test run left behind goes away.
#include <windows.h>

#include <cstdlib>
#include <string_view>

namespace {

HANDLE ctrl_c_taken = nullptr;

BOOL WINAPI take_ctrl_c(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    SetEvent(ctrl_c_taken);
    return TRUE;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const wchar_t* save_to = nullptr;
    bool ignore_ctrl_c = false;
    int save_for = 0;
    for (int i = 1; i < count; ++i) {
        if (std::wstring_view(arguments[i]) == L"--ignore-ctrl-c") ignore_ctrl_c = true;
        if (std::wstring_view(arguments[i]) == L"--save-to" && i + 1 < count) save_to = arguments[++i];
        if (std::wstring_view(arguments[i]) == L"--save-for" && i + 1 < count) save_for = _wtoi(arguments[++i]);
    }
    ctrl_c_taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ignore_ctrl_c)
        SetConsoleCtrlHandler(nullptr, TRUE);
    else
        SetConsoleCtrlHandler(take_ctrl_c, TRUE);
    if (WaitForSingleObject(ctrl_c_taken, 5 * 60 * 1000) != WAIT_OBJECT_0) return 0;
    if (save_to) {
        for (int second = 0; second < save_for; ++second) {
            const HANDLE file = CreateFileW(save_to, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            SetFileTime(file, nullptr, nullptr, &now);
            CloseHandle(file);
            Sleep(1000);
        }
        const HANDLE file = CreateFileW(save_to, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "saved\r\n", 7, &written, nullptr);
        CloseHandle(file);
    }
    return 0;
}
