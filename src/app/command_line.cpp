/*
 * Turns the tool's arguments into start_choices, or into the one argument that stops them.
 * switch_of reads an argument as an option word or as a slot word with its digits. parse_switches
 * walks the arguments left to right, takes each switch's values and records every switch in
 * origins, which is how a repeat is refused. parse_command_switches then cuts webhook tokens from
 * a refused argument, and parse_command_line adds first_unmet_need, answering with the origin text
 * of the first unmet switch.
 */
#include "app/command_line.h"

#include <optional>

#include "base/ascii_case.h"

namespace {

struct switch_name {
    std::wstring word;                   // lower case, without its number
    std::optional<std::wstring> number;  // the digits after a slot switch's word
};

// The switch an argument names, or nothing when it is no switch.
std::optional<switch_name> switch_of(const std::wstring& argument) {
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return std::nullopt;
    std::wstring word;
    for (wchar_t c : argument.substr(1)) word += ascii_lower(c);
    if (option_of(word)) return switch_name{word, std::nullopt};
    // A slot switch is its word followed by digits only: "-Restart3" lowers to "restart3", giving
    // word "restart" and number "3". A bare "/watch" or "/watch2x" is no switch.
    for (const std::wstring_view slot_word : {watch_key, restart_key})
        if (word.size() > slot_word.size() && word.starts_with(slot_word) &&
            word.find_first_not_of(L"0123456789", slot_word.size()) == std::wstring::npos)
            return switch_name{std::wstring(slot_word), word.substr(slot_word.size())};
    return std::nullopt;
}

// The slot a number names, or nothing when it is outside the table.
std::optional<std::size_t> slot_of(const std::wstring& number) {
    // The number is compared as text, so "02" or "0" names no slot; "1" names row 0.
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot)
        if (number == std::to_wstring(slot + 1)) return slot;
    return std::nullopt;
}

std::variant<start_choices, std::wstring> parse_switches(std::span<const std::wstring> arguments) {
    start_choices parsed;
    // The values after the switch at, or nothing when one is missing or is a switch.
    const auto values = [&](std::size_t at, std::size_t count) -> std::optional<std::span<const std::wstring>> {
        // With three arguments and /watchN at 1, 1 + 2 >= 3, so its second value is missing.
        if (at + count >= arguments.size()) return std::nullopt;
        const auto taken = arguments.subspan(at + 1, count);
        for (const std::wstring& value : taken)
            if (switch_of(value)) return std::nullopt;
        return taken;
    };
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::wstring& argument = arguments[at];
        const std::optional<switch_name> name = switch_of(argument);
        if (!name) return argument;
        std::optional<std::size_t> slot;
        if (name->number && !(slot = slot_of(*name->number))) return argument;
        const std::wstring word = name->number ? name->word + *name->number : name->word;
        // /watchN takes a name and seconds; every other switch takes one value.
        const std::size_t count = name->word == watch_key ? 2 : 1;
        const auto value = values(at, count);
        if (!value || parsed.origins.contains(word)) return argument;
        // Origin 0 marks the switch as typed on the command line rather than read from the
        // settings file.
        parsed.origins.set(word, {0, argument});
        at += count;
        const std::wstring& first = (*value)[0];
        if (!slot) {
            const option_row& row = *option_of(name->word);
            if (row.secret) parsed.origins.set(word, {0, argument + L" " + shown_value(row, first)});
            if (row.text && row.usable && !row.usable(first)) return first;
            if (row.text) parsed.*row.text = first;
            // The assignment stores the parsed number. An empty result, outside lowest to highest,
            // refuses the value itself.
            if (row.number && !(parsed.*row.number = whole_number_of(first, row.lowest, row.highest))) return first;
            continue;
        }
        // The slot's choice is made by whichever of its switches comes first. A /restartN before
        // /watchN keeps its times, which the next assignment carries over.
        slot_choice& choice = parsed.slots[*slot] ? *parsed.slots[*slot] : parsed.slots[*slot].emplace();
        if (name->word == watch_key) {
            choice = {first, (*value)[1], choice.restart_times, true};
            // The slot's process and interval keys get this switch as their origin, so a later
            // repeat of either is refused.
            for (const std::wstring_view key : {process_key, interval_key}) parsed.origins.set(choice_word(key, slot), {0, argument});
            continue;
        }
        const auto times = restart_times_of(first);
        if (!times) return first;
        choice.restart_times = *times;
    }
    return parsed;
}

}  // namespace

std::variant<start_choices, std::wstring> parse_command_switches(std::span<const std::wstring> arguments) {
    auto parsed = parse_switches(arguments);
    // The argument a box will name: a webhook's URL in it cut, whatever switch it came with.
    if (auto* unusable = std::get_if<std::wstring>(&parsed)) *unusable = without_webhook_tokens(*unusable);
    return parsed;
}

std::variant<start_choices, std::wstring> parse_command_line(std::span<const std::wstring> arguments) {
    auto parsed = parse_command_switches(arguments);
    if (const auto* choices = std::get_if<start_choices>(&parsed))
        if (const auto unmet = first_unmet_need(*choices)) return unmet->origin.text;
    return parsed;
}

std::string unusable_command_line_message(std::string_view argument) {
    const std::string last_slot = std::to_string(slot_table.size());
    return "命令行参数无效,请检查: " + std::string(argument) + "\n用法: /watch1 进程名 秒数 … /watch" + last_slot +
           " 进程名 秒数 /restart1 时:分[,时:分…] … /restart" + last_slot +
           " 时:分 /backups 份数 /stopgrace 秒数 /log 文件名 /steamcmd 路径 /updatecheck 分钟 /updatelead 分钟 /hangcheck 分钟 /crashloop 次数"
           " /webhook 网址 /webhookevents 事件";
}
