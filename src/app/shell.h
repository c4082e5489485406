// The program's life: start-up, the run directory, the start-up check, the
// deferred close and the message loop.
#pragma once

#include <string>
#include <string_view>

int program_start();

// The folder of the tool's executable, without a trailing separator; also the
// current directory for the whole run.
const std::wstring& run_directory();

// The batch file that 启动服务器 runs, beside the tool; the settings read the
// server's launch switches from it.
inline constexpr std::string_view server_batch_file = "StartServer.bat";

// The path of a file beside the tool (a code page 936 name), as path_beside forms it.
std::wstring path_beside_tool(std::string_view name);

// A file or a directory of that name exists; relative names are resolved
// against the current directory.
bool file_exists(const std::wstring& name);

void main_window_created();
