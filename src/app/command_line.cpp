#include "app/command_line.h"

#include "base/ascii_case.h"

namespace {

// "log", "watch" followed by digits, or nothing: the switch's word in lower case.
std::optional<std::wstring> switch_word(const std::wstring& argument) {
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return std::nullopt;
    std::wstring word;
    for (wchar_t c : argument.substr(1)) word += ascii_lower(c);
    if (word == L"log") return word;
    const std::wstring_view watch = L"watch";
    if (word.size() > watch.size() && word.starts_with(watch) &&
        word.find_first_not_of(L"0123456789", watch.size()) == std::wstring::npos)
        return word;
    return std::nullopt;
}

// The slot a "watchN" word names, or nothing when N is outside the table.
std::optional<std::size_t> slot_of(const std::wstring& word) {
    const std::wstring number = word.substr(std::wstring_view(L"watch").size());
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot)
        if (number == std::to_wstring(slot + 1)) return slot;
    return std::nullopt;
}

}  // namespace

std::variant<command_line, std::wstring> parse_command_line(std::span<const std::wstring> arguments) {
    command_line parsed;
    // The values after the switch at, or nothing when one is missing or is a switch.
    const auto values = [&](std::size_t at, std::size_t count) -> std::optional<std::span<const std::wstring>> {
        if (at + count >= arguments.size()) return std::nullopt;
        const auto taken = arguments.subspan(at + 1, count);
        for (const std::wstring& value : taken)
            if (switch_word(value)) return std::nullopt;
        return taken;
    };
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::wstring& argument = arguments[at];
        const std::optional<std::wstring> word = switch_word(argument);
        if (!word) return argument;
        if (*word == L"log") {
            const auto file = values(at, 1);
            if (!file || parsed.log_file) return argument;
            parsed.log_file = (*file)[0];
            at += 1;
            continue;
        }
        const std::optional<std::size_t> slot = slot_of(*word);
        if (!slot) return argument;
        const auto name_and_seconds = values(at, 2);
        if (!name_and_seconds || parsed.slots[*slot]) return argument;
        parsed.slots[*slot] = slot_request{(*name_and_seconds)[0], (*name_and_seconds)[1]};
        at += 2;
    }
    return parsed;
}

std::string unusable_command_line_message(std::string_view argument) {
    const std::string last_slot = std::to_string(slot_table.size());
    return "命令行参数无效,请检查: " + std::string(argument) + "\n用法: /watch1 进程名 秒数 … /watch" + last_slot +
           " 进程名 秒数 /log 文件名";
}
