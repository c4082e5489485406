/*
 * Carries out the checks and conversions behind the start choices: option and slot words in lower
 * case, restart times, bounded numbers, the command line merged over the file, and the first
 * choice missing its companion. option_table drives both the merge and the need checks through
 * member pointers, so each tool-wide row is merged without code of its own here. origins records
 * each given word with its line, and first_unmet_need uses it both to tell whether a choice was
 * given and to pick the earliest line.
 */
#include "app/start_choices.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/text_encodings.h"

namespace {

// A URL or a list of words: any character past ASCII can be no part of a usable one.
std::string ascii_of(std::wstring_view text) {
    std::string ascii;
    // Each unit past ASCII becomes '?', so the length is kept and no such character can stand in
    // for an ASCII one.
    for (const wchar_t c : text) ascii += c < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

// The word of the option that fills the member: its key stands in the table only.
std::wstring word_of(std::optional<int> start_choices::*member) {
    // The member must have a row in option_table, since the found row is dereferenced.
    return choice_word(std::ranges::find(option_table, member, &option_row::number)->key);
}
std::wstring word_of(std::optional<std::wstring> start_choices::*member) {
    return choice_word(std::ranges::find(option_table, member, &option_row::text)->key);
}

}  // namespace

// A full-width "／" would pass as the start of a query: no character past ASCII at all.
bool usable_webhook(std::wstring_view url) {
    // The all-ASCII test comes first, because ascii_of would turn a non-ASCII character into a '?'
    // that the URL check might take.
    return std::ranges::all_of(url, [](wchar_t c) { return c < 0x80; }) && usable_webhook_url(ascii_of(url));
}
bool usable_notice_events(std::wstring_view list) { return notice_events_of(ascii_of(list)).has_value(); }

std::wstring shown_value(const option_row& row, std::wstring_view value) {
    // Only a secret row is cut; its value goes through ascii_of and back through the window code
    // page.
    if (!row.secret) return std::wstring(value);
    const std::u16string shown = to_utf16(shown_webhook_url(ascii_of(value)), code_page::window);
    return std::wstring(shown.begin(), shown.end());
}

std::wstring without_webhook_tokens(std::wstring_view text) {
    const std::string window_text = from_utf16(std::u16string(text.begin(), text.end()), code_page::window);
    const std::string shown = text_without_webhook_tokens(window_text);
    if (shown == window_text) return std::wstring(text);  // no round trip through the code page where nothing is cut
    const std::u16string units = to_utf16(shown, code_page::window);
    return std::wstring(units.begin(), units.end());
}

const option_row* option_of(std::wstring_view word) {
    for (const option_row& row : option_table)
        if (choice_word(word) == choice_word(row.key)) return &row;
    return nullptr;
}

std::wstring choice_word(std::wstring_view word, std::optional<std::size_t> slot) {
    std::wstring lower;
    for (wchar_t c : word) lower += ascii_lower(c);
    // The slot index counts from 0 and the word from 1: choice_word(L"Restart", 1) gives
    // "restart2".
    return slot ? lower + std::to_wstring(*slot + 1) : lower;
}

std::optional<std::vector<daily_time>> restart_times_of(std::wstring_view text) {
    std::vector<daily_time> times;
    // Running to at == size means an empty text or a trailing comma gives a last, empty piece,
    // which goes to parse_daily_time like any other; the loop ends once at passes the size.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(L',', at);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view one = text.substr(at, end - at);  // "4:00, 16:00": blanks around a time are no part of it
        while (!one.empty() && one.front() == L' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == L' ') one.remove_suffix(1);
        const std::optional<daily_time> time = parse_daily_time(one);
        // A repeat is refused before sorting: "4:00,04:00" fails when both parse to the same time.
        if (!time || std::ranges::find(times, *time) != times.end()) return std::nullopt;
        times.push_back(*time);
        at = end + 1;
    }
    // Sorted first, so far_enough_apart gets the times in order.
    std::ranges::sort(times);
    if (!far_enough_apart(times)) return std::nullopt;
    return times;
}

std::optional<int> whole_number_of(std::wstring_view text, int lowest, int highest) {
    // The digit count of highest caps the length: for 1440 at most 4 digits, so stoi never
    // overflows; "01440" is refused by length, and signs by the digit test.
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
        // Only options the command line gave replace the file's; a row's null member pointer is
        // skipped.
        if (row.number && line.*row.number) file.*row.number = line.*row.number;
        if (row.text && line.*row.text) file.*row.text = line.*row.text;
    }
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot) {
        const auto& given = line.slots[slot];
        if (!given) continue;
        slot_choice& taken = file.slots[slot] ? *file.slots[slot] : file.slots[slot].emplace();
        // The command line's process and interval replace the file's only with its watch, since
        // /watchN is what gives them; otherwise the file's name and seconds stay.
        if (given->watch) {
            taken.name = given->name;
            taken.seconds = given->seconds;
            taken.watch = true;
        }
        // Restart times are taken only when /restartN was given, judged by origins, not by whether
        // its list is empty.
        if (line.origins.contains(choice_word(restart_key, slot))) taken.restart_times = given->restart_times;
    }
    file.origins.set_all(line.origins);
    return file;
}

bool any_watch(const start_choices& choices) {
    return std::ranges::any_of(choices.slots, [](const auto& s) { return s && s->watch; });
}

std::optional<unmet_need> first_unmet_need(const start_choices& choices) {
    std::vector<unmet_need> unmet;
    const auto need = [&](const std::wstring& word, bool met, const char* reason) {
        // A need is checked only for a word that was given.
        if (choices.origins.contains(word) && !met) unmet.push_back({choices.origins.of(word), reason});
    };
    bool any_restart = false;
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot) {
        const auto& s = choices.slots[slot];
        if (!s) continue;
        any_restart = any_restart || !s->restart_times.empty();
        // The process counts when either the file or the command line gave it, since the origins
        // are merged.
        const bool has_process = choices.origins.contains(choice_word(process_key, slot));
        need(choice_word(restart_key, slot), s->restart_times.empty() || has_process, "(需要同一节的Process)");
        need(choice_word(watch_key, slot),
             !s->watch || (has_process && choices.origins.contains(choice_word(interval_key, slot))),
             "(需要同一节的Process和Interval)");
    }
    const bool restarts = any_restart || choices.update_check;
    need(word_of(&start_choices::backups), restarts, "(需要某个Slot的Restart或UpdateCheck)");
    need(word_of(&start_choices::stop_grace), restarts, "(需要某个Slot的Restart或UpdateCheck)");
    need(word_of(&start_choices::update_check), choices.steamcmd && any_watch(choices),
         "(需要SteamCmd和一个Watch=yes的Slot)");
    need(word_of(&start_choices::update_lead), choices.update_check.has_value(), "(需要UpdateCheck)");
    need(word_of(&start_choices::webhook_events), choices.webhook.has_value(), "(需要Webhook)");
    // The first as the operator reads them: the command line's, then the file's from the top.
    if (unmet.empty()) return std::nullopt;
    return *std::ranges::min_element(unmet, {}, [](const unmet_need& u) { return u.origin.line; });
}
