// Stands in for the operator's editor of .ini files, as the file association of
// the test's Wine prefix names it: writes the file it was asked to open into
// editor_opened.txt beside itself, and ends.
#include <windows.h>

#include <string>

int wmain(int count, wchar_t** arguments) {
    wchar_t own[MAX_PATH];
    std::wstring beside(own, GetModuleFileNameW(nullptr, own, MAX_PATH));
    beside.replace(beside.rfind(L'\\') + 1, std::wstring::npos, L"editor_opened.txt");
    const std::wstring opened = count > 1 ? arguments[1] : L"";
    const HANDLE file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, opened.data(), static_cast<DWORD>(opened.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
