// Stands in for a game server process: no window; runs until it is killed, or for
// five minutes, so that one a test run left behind ends by itself. With
// -exitafter=MS it ends by itself that soon, with the exit code of -exitcode=CODE
// (decimal or 0x hexadecimal; 0 without it): a server that dies after its start.
#include <windows.h>

#include <cwchar>
#include <string_view>

namespace {

// The number after the switch in the command line; the fallback without it.
unsigned long switch_value(std::wstring_view command_line, std::wstring_view name, unsigned long fallback) {
    const std::size_t at = command_line.find(name);
    if (at == std::wstring_view::npos) return fallback;
    return std::wcstoul(command_line.data() + at + name.size(), nullptr, 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
    const DWORD life_ms = switch_value(command_line, L"-exitafter=", 5 * 60 * 1000);
    Sleep(life_ms);
    ExitProcess(switch_value(command_line, L"-exitcode=", 0));
}
