// The exit codes of a server that ended by itself, named where an operator can act
// on them: most are the system's status codes of a process that died, which
// otherwise only a search tells apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct exit_code_name {
    std::uint32_t code;
    std::string_view text;
};

inline constexpr exit_code_name exit_code_names[] = {
    {0xC0000005, "内存访问冲突"},
    {0xC0000006, "磁盘读取错误,程序文件无法载入"},
    {0xC0000017, "内存不足"},
    {0xC000001D, "非法指令,CPU可能不支持服务端所需的指令集"},
    {0xC000007B, "程序或DLL文件无效或已损坏"},
    {0xC00000FD, "栈溢出"},
    {0xC000012D, "虚拟内存不足,请增大页面文件"},
    {0xC0000135, "找不到所需的DLL,新版服务端需要VC++ 2022运行库"},
    {0xC0000139, "DLL版本不符,找不到所需的入口点"},
    {0xC000013A, "被Ctrl+C结束"},
    {0xC0000142, "DLL初始化失败"},
    {0xC0000374, "堆内存损坏"},
    {0xC0000409, "栈缓冲区溢出"},
    {0xE06D7363, "未处理的C++异常"},
};

std::optional<std::string_view> exit_code_text(std::uint32_t code);

// "进程一服务端退出代码: 0xC0000135 (找不到所需的DLL,新版服务端需要VC++ 2022运行库) ",
// or the code alone: "进程一服务端退出代码: 0xC0DE0042 ".
std::string exit_code_line(std::string_view process_word, std::uint32_t code);
