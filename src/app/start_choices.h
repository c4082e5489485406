// What the tool is asked to do at start-up beyond its window, from its settings
// file (ConanDeploy.ini) and its command line, the second winning key by key; and
// the one table of the tool-wide choices both read.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "health/server_health.h"
#include "notices/webhook_message.h"
#include "restarts/restart_schedule.h"
#include "watchdog/crash_loop.h"
#include "watchdog/slot_table.h"

struct slot_choice {
    std::wstring name, seconds;  // empty: not given
    std::vector<daily_time> restart_times = {};  // sorted; empty: no planned restarts
    bool watch = false;                          // started at start-up, not only its row filled
};

// Where a choice came from, for the refusal that names it: the command line's
// switch as typed (line 0), or the settings file's line, trimmed.
struct choice_origin {
    int line = 0;
    std::wstring text;
};

// Each choice given, by its switch's word (a slot's with its number, as
// "restart2"), and where it came from. A few words: a list is all it needs.
class choice_origins {
public:
    bool contains(std::wstring_view word) const { return find(word) != given_.end(); }
    bool empty() const { return given_.empty(); }
    // Where the word's choice came from; the empty origin when it was not given.
    choice_origin of(std::wstring_view word) const {
        const auto found = find(word);
        return found == given_.end() ? choice_origin{} : found->second;
    }
    void set(std::wstring_view word, choice_origin origin) {
        if (const auto found = find(word); found != given_.end()) given_.erase(found);
        given_.push_back({std::wstring(word), std::move(origin)});
    }
    void set_all(const choice_origins& other) {
        for (const auto& [word, origin] : other.given_) set(word, origin);
    }

private:
    using list = std::vector<std::pair<std::wstring, choice_origin>>;
    list::const_iterator find(std::wstring_view word) const {
        return std::ranges::find(given_, word, [](const auto& given) -> std::wstring_view { return given.first; });
    }
    list given_;
};

struct start_choices {
    std::array<std::optional<slot_choice>, slot_table.size()> slots;  // in the slot table's order
    std::optional<int> backups;
    std::optional<int> stop_grace;
    std::optional<std::wstring> log_file;
    std::optional<std::wstring> steamcmd;  // as typed: relative to the tool's folder, or whole
    std::optional<int> update_check;       // minutes between checks
    std::optional<int> update_lead;
    std::optional<int> crash_loop;
    std::optional<int> hang_check;
    std::optional<std::wstring> webhook;         // a Discord webhook's URL
    std::optional<std::wstring> webhook_events;  // the events it is sent, as given
    choice_origins origins;
};

// The tool-wide choices: a switch /word VALUE and a key Word=VALUE of
// [ConanDeploy], the word being the key in lower case. A number lies from lowest
// to highest; a text is any value that is not empty and that its check takes.
struct option_row {
    std::wstring_view key;
    int lowest = 0, highest = 0;
    const char* unit = "";                         // of the range, in a refusal: "(10到1440分钟)"
    std::optional<int> start_choices::*number = nullptr;
    std::optional<std::wstring> start_choices::*text = nullptr;
    bool (*usable)(std::wstring_view) = nullptr;   // a text's check, where it has one
    const char* refusal = "";                      // why, when the check fails
    bool secret = false;                           // shown cut wherever the tool shows it
};

// The webhook's checks (webhook_message.h), for the table.
bool usable_webhook(std::wstring_view url);
bool usable_notice_events(std::wstring_view list);

inline constexpr std::array option_table{
    option_row{L"Log", 0, 0, "", nullptr, &start_choices::log_file},
    option_row{L"SteamCmd", 0, 0, "", nullptr, &start_choices::steamcmd},
    option_row{L"Backups", 1, 99, "份", &start_choices::backups},
    option_row{L"StopGrace", 1, 3600, "秒", &start_choices::stop_grace},
    option_row{L"UpdateCheck", 10, 1440, "分钟", &start_choices::update_check},
    option_row{L"UpdateLead", 1, 60, "分钟", &start_choices::update_lead},
    option_row{L"HangCheck", hang_minutes_least, hang_minutes_most, "分钟", &start_choices::hang_check},
    option_row{L"CrashLoop", crash_loop_count_least, crash_loop_count_most, "次", &start_choices::crash_loop},
    option_row{L"Webhook", 0, 0, "", nullptr, &start_choices::webhook, usable_webhook, "(须为以https://或http://开头的网址)", true},
    option_row{L"WebhookEvents", 0, 0, "", nullptr, &start_choices::webhook_events, usable_notice_events,
               "(可选crash,hang,loop,restart,update,backup,start,以逗号分隔)"},
};

// The value as the tool may show it: a secret's cut (shown_webhook_url).
std::wstring shown_value(const option_row& row, std::wstring_view value);

// Any text a box names (a line of the file, an argument): a webhook's URL in it
// cut after its id, whatever the mistake around it.
std::wstring without_webhook_tokens(std::wstring_view text);

// The row of a key or switch word, any letter case; null when there is none.
const option_row* option_of(std::wstring_view word);

// A slot's switches and keys: /watchN gives its process and interval.
inline constexpr std::wstring_view watch_key = L"watch", restart_key = L"restart";
inline constexpr std::wstring_view process_key = L"process", interval_key = L"interval";

// How long before an update restart its warnings begin, without /updatelead.
inline constexpr int default_update_lead_minutes = 15;

// The choice's word in lower case, with the slot's number for a slot's choice.
std::wstring choice_word(std::wstring_view word, std::optional<std::size_t> slot = std::nullopt);

// "04:00,16:00", sorted; nothing when a time is not valid or comes twice, or two
// lie so close that the warnings of one would fall inside the one before.
std::optional<std::vector<daily_time>> restart_times_of(std::wstring_view text);

// A whole number from lowest to highest, in ASCII digits.
std::optional<int> whole_number_of(std::wstring_view text, int lowest, int highest);

// The range in a refusal: "(10到1440分钟)".
std::string range_reason(const option_row& row);

// The command line's choices over the file's, key by key: /watchN gives the
// slot's process, interval and watch; /restartN its times.
start_choices merged(start_choices file, const start_choices& line);

// A choice that means nothing without another: the first whose need is not met
// (the command line's, then the file's by its line), with why; nothing when all
// are met.
struct unmet_need {
    choice_origin origin;
    std::string reason;
};
std::optional<unmet_need> first_unmet_need(const start_choices& choices);

// Whether any slot starts watching at start-up: then nobody may be at the screen.
bool any_watch(const start_choices& choices);
