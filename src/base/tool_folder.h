// The tool's own folder, which start-up also makes the current directory: the
// server's files and the batch files are looked up beside the tool.
// Defined only in the tool itself (the exe's own edge files): a benchmark that
// links the libraries without them brings its own definitions.
#pragma once

#include <string>
#include <string_view>

// Forms the run directory from the executable's path and makes it the current
// directory; called once, first thing at start-up.
void enter_run_directory();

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
