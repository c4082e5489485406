#include "app/start_choices.h"

#include <algorithm>

#include "base/ascii_case.h"

std::wstring choice_word(std::wstring_view word, std::optional<std::size_t> slot) {
    std::wstring lower;
    for (wchar_t c : word) lower += ascii_lower(c);
    return slot ? lower + std::to_wstring(*slot + 1) : lower;
}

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

std::optional<int> whole_number_of(std::wstring_view text, int lowest, int highest) {
    const std::size_t digits = std::to_wstring(highest).size();
    if (text.empty() || text.size() > digits || text.find_first_not_of(L"0123456789") != std::wstring_view::npos)
        return std::nullopt;
    const int number = std::stoi(std::wstring(text));
    if (number < lowest || number > highest) return std::nullopt;
    return number;
}

std::string range_reason(const option_row& row) {
    return "(" + std::to_string(row.lowest) + "到" + std::to_string(row.highest) + row.unit + ")";
}

start_choices merged(start_choices file, const start_choices& line) {
    for (const option_row& row : option_table) {
        if (row.number && line.*row.number) file.*row.number = line.*row.number;
        if (row.text && line.*row.text) file.*row.text = line.*row.text;
    }
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot) {
        const auto& given = line.slots[slot];
        if (!given) continue;
        slot_choice& taken = file.slots[slot] ? *file.slots[slot] : file.slots[slot].emplace();
        if (given->watch) {
            taken.name = given->name;
            taken.seconds = given->seconds;
            taken.watch = true;
        }
        if (line.origins.contains(choice_word(restart_key, slot))) taken.restart_times = given->restart_times;
    }
    file.origins.set_all(line.origins);
    return file;
}

bool any_watch(const start_choices& choices) {
    return std::ranges::any_of(choices.slots, [](const auto& s) { return s && s->watch; });
}

std::optional<unmet_need> first_unmet_need(const start_choices& choices) {
    const auto origin_of = [&](const std::wstring& word) { return choices.origins.of(word); };
    bool any_restart = false;
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot) {
        const auto& s = choices.slots[slot];
        if (!s) continue;
        any_restart = any_restart || !s->restart_times.empty();
        const auto given = [&](std::wstring_view key) { return choices.origins.contains(choice_word(key, slot)); };
        if (!s->restart_times.empty() && !given(process_key))
            return unmet_need{origin_of(choice_word(restart_key, slot)), "(需要同一节的Process)"};
        if (s->watch && !(given(process_key) && given(interval_key)))
            return unmet_need{origin_of(choice_word(watch_key, slot)), "(需要同一节的Process和Interval)"};
    }
    const bool watching = any_watch(choices);
    const struct {
        std::wstring_view word;
        bool given, needs_met;
        const char* reason;
    } needs[] = {
        {L"backups", choices.backups.has_value(), any_restart || choices.update_check, "(需要某个Slot的Restart或UpdateCheck)"},
        {L"stopgrace", choices.stop_grace.has_value(), any_restart || choices.update_check,
         "(需要某个Slot的Restart或UpdateCheck)"},
        {L"updatecheck", choices.update_check.has_value(), choices.steamcmd && watching,
         "(需要SteamCmd和一个Watch=yes的Slot)"},
        {L"updatelead", choices.update_lead.has_value(), choices.update_check.has_value(), "(需要UpdateCheck)"},
    };
    for (const auto& need : needs)
        if (need.given && !need.needs_met) return unmet_need{origin_of(std::wstring(need.word)), need.reason};
    return std::nullopt;
}
