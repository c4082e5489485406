/*
 * These are pure path helpers over UTF-16 strings, with no file system calls.
 */
#include "base/run_directory.h"

std::wstring run_directory_of(std::wstring_view module_path) {
    const auto last = module_path.rfind(L'\\');
    if (last == std::wstring_view::npos) return {};
    return std::wstring(module_path.substr(0, last));
}

std::wstring path_beside(std::wstring_view directory, std::wstring_view name) {
    std::wstring path(directory);
    // A name that starts with either slash is appended as it is, so D:\Server and /x give
    // D:\Server/x.
    if (!name.starts_with(L'/') && !name.starts_with(L'\\')) path += L'\\';
    return path += name;
}

std::wstring path_from(std::wstring_view directory, std::wstring_view name) {
    // D:x counts as having a drive too, so it is never put under the directory.
    const bool with_drive = name.size() >= 2 && name[1] == L':';
    const bool rooted = name.starts_with(L'\\') || name.starts_with(L'/');
    if (with_drive || rooted) return std::wstring(name);
    return path_beside(directory, name);
}

std::wstring current_directory_for(std::wstring_view run_directory) {
    std::wstring directory(run_directory);
    // Only a bare drive grows a backslash; D:\Server stays unchanged.
    if (directory.size() == 2 && directory[1] == L':') directory += L'\\';
    return directory;
}
