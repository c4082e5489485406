// The run directory: the folder of the tool's own executable, which start-up
// also makes the current directory, so that every relative name is looked up
// beside the tool.
#pragma once

#include <string>
#include <string_view>

// The module path up to, not including, its last backslash: D:\Server\x.exe
// gives D:\Server, D:\x.exe gives D:, a path without a backslash gives "".
// The path is UTF-16, so no byte of a double-byte character can pass for a
// separator.
std::wstring run_directory_of(std::wstring_view module_path);

// A file's path in the directory. A name that starts with a slash follows the
// directory directly, as the configuration files' relative paths do
// (D:\Server/conanSandbox/config/DefaultEngine.ini); any other name gets a
// backslash between (D:\Server\StartServer1.bat; D:\StartServer1.bat in a
// drive's root).
std::wstring path_beside(std::wstring_view directory, std::wstring_view name);

// A name an operator gave, as a full path: one with a drive (D:\x, D:x) or that
// starts with a backslash or slash (\\host\share\x, \x) stands as it is; any
// other is a file in the directory.
std::wstring path_from(std::wstring_view directory, std::wstring_view name);

// The directory to make current. A bare drive ("D:") names the drive's own
// current directory, not its root, so it gets its backslash.
std::wstring current_directory_for(std::wstring_view run_directory);

// The tool's own, at its Win32 edge (run_directory_win32.cpp); a benchmark that
// links the libraries without it brings its own definitions.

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
