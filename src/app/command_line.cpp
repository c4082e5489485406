#include "app/command_line.h"

#include <algorithm>
#include <map>

#include "base/ascii_case.h"
#include "health/server_health.h"
#include "watchdog/crash_loop.h"

namespace {

// The switches' words. Those with a slot end in the slot's number.
constexpr std::wstring_view watch_word = L"watch", restart_word = L"restart";

// Switches that take a file.
struct file_switch {
    std::wstring_view word;
    std::optional<std::wstring> command_line::*value;
};
constexpr file_switch file_switches[] = {
    {L"log", &command_line::log_file},
    {L"steamcmd", &command_line::steamcmd},
};

// Switches that take a whole number from lowest to highest.
struct number_switch {
    std::wstring_view word;
    int lowest, highest;
    std::optional<int> command_line::*value;
};
constexpr number_switch number_switches[] = {
    {L"backups", 1, 99, &command_line::backups},
    {L"stopgrace", 1, 3600, &command_line::stop_grace},
    {L"updatecheck", 10, 1440, &command_line::update_check},
    {L"updatelead", 1, 60, &command_line::update_lead},
    {L"crashloop", crash_loop_count_least, crash_loop_count_most, &command_line::crash_loop},
    {L"hangcheck", hang_minutes_least, hang_minutes_most, &command_line::hang_check},
};

struct switch_name {
    std::wstring word;             // lower case, without its number
    std::optional<std::wstring> number;  // the digits after a slot switch's word
};

// The switch an argument names, or nothing when it is no switch.
std::optional<switch_name> switch_of(const std::wstring& argument) {
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return std::nullopt;
    std::wstring word;
    for (wchar_t c : argument.substr(1)) word += ascii_lower(c);
    for (const file_switch& known : file_switches)
        if (word == known.word) return switch_name{word, std::nullopt};
    for (const number_switch& known : number_switches)
        if (word == known.word) return switch_name{word, std::nullopt};
    for (const std::wstring_view slot_word : {watch_word, restart_word})
        if (word.size() > slot_word.size() && word.starts_with(slot_word) &&
            word.find_first_not_of(L"0123456789", slot_word.size()) == std::wstring::npos)
            return switch_name{std::wstring(slot_word), word.substr(slot_word.size())};
    return std::nullopt;
}

// The slot a number names, or nothing when it is outside the table.
std::optional<std::size_t> slot_of(const std::wstring& number) {
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot)
        if (number == std::to_wstring(slot + 1)) return slot;
    return std::nullopt;
}

// "04:00,16:00", sorted; nothing when a time is not valid or comes twice, or two
// lie so close that the warnings of one would fall inside the one before.
std::optional<std::vector<daily_time>> restart_times_of(std::wstring_view text) {
    std::vector<daily_time> times;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(L',', at);
        if (end == std::wstring_view::npos) end = text.size();
        const std::optional<daily_time> time = parse_daily_time(text.substr(at, end - at));
        if (!time || std::ranges::find(times, *time) != times.end()) return std::nullopt;
        times.push_back(*time);
        at = end + 1;
    }
    std::ranges::sort(times);
    if (!far_enough_apart(times)) return std::nullopt;
    return times;
}

// A whole number from lowest to highest.
std::optional<int> whole_number_of(const std::wstring& text, int lowest, int highest) {
    const std::size_t digits = std::to_wstring(highest).size();
    if (text.empty() || text.size() > digits || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return std::nullopt;
    const int number = std::stoi(text);
    if (number < lowest || number > highest) return std::nullopt;
    return number;
}

}  // namespace

std::variant<command_line, std::wstring> parse_command_line(std::span<const std::wstring> arguments) {
    command_line parsed;
    std::array<std::optional<std::vector<daily_time>>, slot_table.size()> restart_times;
    std::array<std::wstring, slot_table.size()> restart_switches;  // as typed
    std::map<std::wstring, std::wstring> typed;                    // a switch's word: the switch as typed
    // The values after the switch at, or nothing when one is missing or is a switch.
    const auto values = [&](std::size_t at, std::size_t count) -> std::optional<std::span<const std::wstring>> {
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
        if (!name->number) {
            const auto value = values(at, 1);
            if (!value || typed.contains(name->word)) return argument;
            typed[name->word] = argument;
            at += 1;
            for (const file_switch& known : file_switches)
                if (name->word == known.word) parsed.*known.value = (*value)[0];
            for (const number_switch& known : number_switches) {
                if (name->word != known.word) continue;
                parsed.*known.value = whole_number_of((*value)[0], known.lowest, known.highest);
                if (!(parsed.*known.value)) return (*value)[0];
            }
            continue;
        }
        const std::optional<std::size_t> slot = slot_of(*name->number);
        if (!slot) return argument;
        if (name->word == restart_word) {
            const auto times = values(at, 1);
            if (!times || restart_times[*slot]) return argument;
            restart_times[*slot] = restart_times_of((*times)[0]);
            if (!restart_times[*slot]) return (*times)[0];
            restart_switches[*slot] = argument;
            at += 1;
            continue;
        }
        const auto name_and_seconds = values(at, 2);
        if (!name_and_seconds || parsed.slots[*slot]) return argument;
        parsed.slots[*slot] = slot_request{(*name_and_seconds)[0], (*name_and_seconds)[1], {}};
        at += 2;
    }
    bool any_restart = false;
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot) {
        if (!restart_times[slot]) continue;
        if (!parsed.slots[slot]) return restart_switches[slot];
        parsed.slots[slot]->restart_times = *restart_times[slot];
        any_restart = true;
    }
    const bool any_watch = std::ranges::any_of(parsed.slots, [](const auto& request) { return request.has_value(); });
    // A switch that means nothing without another: the first whose need is not met.
    const struct {
        std::wstring_view word;
        bool given, needs_met;
    } needs[] = {
        {L"backups", parsed.backups.has_value(), any_restart || parsed.update_check},
        {L"stopgrace", parsed.stop_grace.has_value(), any_restart || parsed.update_check},
        {L"updatecheck", parsed.update_check.has_value(), parsed.steamcmd && any_watch},
        {L"updatelead", parsed.update_lead.has_value(), parsed.update_check.has_value()},
    };
    for (const auto& need : needs)
        if (need.given && !need.needs_met) return typed[std::wstring(need.word)];
    return parsed;
}

std::string unusable_command_line_message(std::string_view argument) {
    const std::string last_slot = std::to_string(slot_table.size());
    return "命令行参数无效,请检查: " + std::string(argument) + "\n用法: /watch1 进程名 秒数 … /watch" + last_slot +
           " 进程名 秒数 /restart1 时:分[,时:分…] … /restart" + last_slot +
           " 时:分 /backups 份数 /stopgrace 秒数 /log 文件名 /steamcmd 路径 /updatecheck 分钟 /updatelead 分钟 /hangcheck 分钟 /crashloop 次数";
}
