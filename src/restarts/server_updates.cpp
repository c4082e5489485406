#include "restarts/server_updates.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/controls.h"
#include "base/log.h"
#include "base/tool_folder.h"
#include "base/wide_text_win32.h"
#include "restarts/restart_schedule.h"
#include "updates/steamcmd.h"
#include "watchdog/slot_server.h"
#include "watchdog/watchdog.h"

namespace {

constexpr std::int32_t update_period_ms = 1000;
constexpr std::uint64_t first_check_after_ms = 60 * 1000;

// What the tool knows of one install, and what it does with it.
struct install {
    std::wstring folder;  // whole
    std::optional<check_result> known;  // the last check that succeeded
    std::string last_line;              // the last check's line said
    std::vector<std::uint64_t> failed_builds;
    // The update restart planned, and its progress.
    std::optional<update_restart_plan> restart;
    date_time restart_local;
    std::int64_t looked_at = 0;
    bool restart_due = false, restart_begun = false;
    // steamcmd updating it, and the slots that may start once it has ended.
    std::optional<app_update_work> update;
    std::uint64_t aimed_at = 0;
    progress_said progress;
    std::vector<const slot*> released;
    int checks_done = 0;

    bool newer_known() const { return known && known->newer(); }
};

struct update_settings {
    std::wstring steamcmd;  // empty: no updates
    std::uint64_t check_every_ms = 0;  // 0: no checks of their own
    int lead_minutes = 0;
    std::uint64_t next_check_ms = 0;
};

update_settings settings;
std::vector<install> installs;
std::shared_ptr<build_check_work> check;  // the check under way
std::vector<std::wstring> checked;       // its installs, in order
std::vector<std::wstring> check_requests;  // installs whose restarts wait for a check
std::array<int, slot_table.size()> check_awaited{};  // the check count a slot's restart waits for; 0: none

install* find_install(const std::wstring& folder) {
    for (install& each : installs)
        if (same_folder(each.folder, folder)) return &each;
    return nullptr;
}

install& install_of(const std::wstring& folder) {
    if (install* found = find_install(folder)) return *found;
    return installs.emplace_back(install{.folder = folder});
}

install& install_of(const slot& s) { return install_of(slot_server_folder(s)); }

std::vector<const slot*> started_slots_of(const install& in) {
    std::vector<const slot*> slots;
    for (const slot& s : slot_table)
        if (slot_started(s) && same_folder(slot_server_folder(s), in.folder)) slots.push_back(&s);
    return slots;
}

// The installs of the started slots, each once.
std::vector<std::wstring> started_installs() {
    std::vector<std::wstring> folders;
    for (const slot& s : slot_table) {
        if (!slot_started(s)) continue;
        const std::wstring folder = slot_server_folder(s);
        if (std::ranges::none_of(folders, [&](const std::wstring& f) { return same_folder(f, folder); }))
            folders.push_back(folder);
    }
    return folders;
}

// An install's line; named after the text where the started slots' servers lie in
// more than one install: relative to the tool's folder below it, whole otherwise.
void say(const install& in, const std::string& text) {
    std::string line = text;
    if (started_installs().size() > 1) {
        const std::wstring& tool = run_directory();
        const bool below = lies_in_folder(in.folder, tool);
        line += " (" + narrow(below ? in.folder.substr(tool.size() + 1) : in.folder) + ")";
    }
    append_log_line(line + " ");
}

void plan_update_restart_of(install& in) {
    const std::int64_t now = utc_seconds();
    in.restart = plan_update_restart(now, settings.lead_minutes);
    in.restart_local = local_date_time(local_seconds(current_time()) + (in.restart->moment - now));
    in.looked_at = now - 1;
    in.restart_due = in.restart_begun = false;
}

void take_check(install& in, const check_result& result) {
    ++in.checks_done;
    const std::string line = check_line(result);
    const bool failed_before = in.last_line.starts_with("服务端更新检查失败");
    if (!result.failure.empty()) {
        if (!failed_before) say(in, line);
        in.last_line = line;
        return;
    }
    if (line != in.last_line) say(in, line);
    in.last_line = line;
    in.known = result;
    if (result.newer() && settings.check_every_ms && !in.restart && !in.update &&
        std::ranges::find(in.failed_builds, result.newest) == in.failed_builds.end())
        plan_update_restart_of(in);
}

void take_check_outcome() {
    if (!check) return;
    const std::optional<build_check_outcome> outcome = check->result();
    if (!outcome) return;
    check.reset();
    for (std::size_t at = 0; at < checked.size(); ++at) {
        const std::optional<std::string> manifest = at < outcome->manifests.size() ? outcome->manifests[at] : std::nullopt;
        take_check(install_of(checked[at]), check_result_of(manifest, outcome->run));
    }
}

bool steamcmd_busy() {
    return check || std::ranges::any_of(installs, [](const install& in) { return in.update.has_value(); });
}

// A check when one is due, or asked for by a restart, and steamcmd is free.
void start_check_when_due() {
    if (steamcmd_busy()) return;
    const std::uint64_t now = steady_ms();
    std::vector<std::wstring> folders = std::exchange(check_requests, {});
    if (settings.check_every_ms && now >= settings.next_check_ms) {
        settings.next_check_ms = now + settings.check_every_ms;
        for (const std::wstring& folder : started_installs())
            if (std::ranges::none_of(folders, [&](const std::wstring& f) { return same_folder(f, folder); }))
                folders.push_back(folder);
    }
    if (folders.empty()) return;
    checked = folders;
    check = start_build_check(settings.steamcmd, std::move(folders));
}

// The slots whose restarts wait at the update step go on.
void release_waiting(install& in) {
    in.released = started_slots_of(in);
    std::erase_if(in.released, [](const slot* s) { return !waiting_for_update(*s); });
}

// The update restart: its warnings, then the restart of every slot of the install,
// once none of them is in a planned restart.
void drive_update_restart(install& in) {
    if (!in.restart || in.restart_begun) return;
    const std::vector<const slot*> slots = started_slots_of(in);
    if (slots.empty() || !in.newer_known()) return in.restart.reset();
    const std::int64_t now = utc_seconds();
    std::vector<int> warnings;
    for (const int event : due_update_events(*in.restart, warning_minutes, in.looked_at, now)) {
        if (event == 0) in.restart_due = true;
        else warnings.push_back(event);
    }
    in.looked_at = now;
    if (!warnings.empty())
        for (const slot* s : slots) warn_of_update_restart(*s, warnings, in.restart_local);
    if (!in.restart_due || std::ranges::any_of(slots, [](const slot* s) { return restart_under_way(*s); })) return;
    for (const slot* s : slots) begin_update_restart(*s, in.restart_local);
    in.restart_begun = true;
}

// An update restart whose slots all ended before the update (their servers would
// not end): the build is not tried by an update restart again.
void end_update_restart_without_update(install& in) {
    if (!in.restart || !in.restart_begun || in.update) return;
    const std::vector<const slot*> slots = started_slots_of(in);
    if (std::ranges::any_of(slots, [](const slot* s) { return restart_kind_under_way(*s) == restart_kind::update; }))
        return;
    say(in, "服务端更新失败: 服务端未能结束,未更新");
    in.failed_builds.push_back(in.known->newest);
    in.restart.reset();
}

void follow_update(install& in) {
    if (!in.update) return;
    const int percent = *in.update->progress;
    if (progress_worth_saying(in.progress, steady_ms(), percent)) {
        say(in, "服务端更新中: " + std::to_string(percent) + "%");
        in.progress = {steady_ms(), percent};
    }
    const std::optional<app_update_outcome> outcome = in.update->done->result();
    if (!outcome) return;
    in.update.reset();
    const update_result result = update_result_of(outcome->run, outcome->manifest, in.aimed_at);
    say(in, update_line(result));
    if (result.updated) in.known->installed.build = result.build;
    else in.failed_builds.push_back(in.aimed_at);
    in.restart.reset();
    release_waiting(in);
}

void start_update(install& in) {
    in.aimed_at = in.known->newest;
    in.progress = {};
    in.update = start_app_update(settings.steamcmd, in.folder, in.known->installed.branch);
}

// Whether a server of the install runs, other than those of the restarts that
// wait at the update step: a list that cannot be had counts as running.
bool other_server_of_install_runs(const install& in) {
    return std::ranges::any_of(started_slots_of(in), [](const slot* s) {
        return !waiting_for_update(*s) && slot_server_running(*s) != false;
    });
}

}  // namespace

void set_server_updates(const std::wstring& steamcmd, std::optional<int> check_minutes, int lead_minutes) {
    settings.steamcmd = steamcmd;
    settings.check_every_ms = check_minutes ? static_cast<std::uint64_t>(*check_minutes) * 60 * 1000 : 0;
    settings.lead_minutes = lead_minutes;
    settings.next_check_ms = steady_ms() + first_check_after_ms;
    set_period(control::更新时钟, update_period_ms);
}

void update_tick() {
    take_check_outcome();
    for (install& in : installs) {
        follow_update(in);
        drive_update_restart(in);
        end_update_restart_without_update(in);
    }
    start_check_when_due();
}

bool install_updating(const slot& s) {
    const install* in = find_install(slot_server_folder(s));
    return in && in->update;
}

bool update_restart_of_install_under_way(const slot& s) {
    const install* in = find_install(slot_server_folder(s));
    return in && in->restart && in->restart_begun;
}

update_turn update_before_start(const slot& s, restart_kind kind) {
    if (settings.steamcmd.empty()) return update_turn::go_on;
    install& in = install_of(s);
    if (in.update) return update_turn::wait;
    if (std::erase(in.released, &s)) return update_turn::go_on;
    const bool update_restart = kind == restart_kind::update;
    if (!update_restart && !settings.check_every_ms) {
        // Without checks of their own, each planned restart asks for one.
        int& awaited = check_awaited[slot_index(s)];
        if (awaited == 0) {
            awaited = in.checks_done + 1;
            check_requests.push_back(in.folder);
        }
        if (in.checks_done < awaited) return update_turn::wait;
        awaited = 0;
    }
    if (!update_restart && !in.newer_known()) return update_turn::go_on;
    if (update_restart &&
        std::ranges::any_of(started_slots_of(in), [](const slot* o) {
            return restart_kind_under_way(*o) == restart_kind::update && !waiting_for_update(*o);
        }))
        return update_turn::wait;  // the others are not down yet
    if (other_server_of_install_runs(in)) {
        if (!update_restart) return update_turn::go_on;  // the build waits for an update restart of the whole install
        say(in, "服务端更新失败: 服务端仍在运行,未更新");
        in.failed_builds.push_back(in.known->newest);
        in.restart.reset();
        release_waiting(in);
        std::erase(in.released, &s);
        return update_turn::go_on;
    }
    if (check) return update_turn::wait;  // one steamcmd at a time
    start_update(in);
    return update_turn::wait;
}
