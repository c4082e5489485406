#include "updates/server_updates.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "base/controls.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/run_directory.h"
#include "base/wide_text_win32.h"
#include "restarts/planned_restarts.h"
#include "restarts/restart_schedule.h"
#include "updates/steamcmd.h"
#include "updates/update_choice.h"
#include "watchdog/monitor_slots.h"
#include "watchdog/process_name.h"
#include "watchdog/server_identity.h"
#include "watchdog/slot_server.h"

namespace {

constexpr std::int32_t update_period_ms = 1000;
constexpr std::uint64_t first_check_after_ms = 60 * 1000;

// An update restart of an install, planned when a check found a newer build.
struct update_restart {
    update_restart_plan plan;
    date_time local;         // its moment on the local clock, as the slots' restarts name it
    std::int64_t looked_at;  // UTC seconds
    bool due = false;        // its moment has come; it waits for planned restarts under way
    bool begun = false;      // the slots' restarts have begun
};

// steamcmd updating an install.
struct update_run {
    app_update_work work;
    std::uint64_t aimed_at;
    progress_said progress;
};

// What the tool knows of one install, and what it does with it.
struct install {
    std::wstring folder;                // whole
    std::optional<check_result> known;  // the last check that succeeded
    check_said said;
    int checks_done = 0;
    std::vector<std::uint64_t> failed_builds;
    std::optional<update_restart> restart;
    std::optional<update_run> update;

    bool newer_known() const { return known && known->newer(); }
};

struct update_settings {
    std::wstring steamcmd;  // empty: no updates
    std::uint64_t check_every_ms = 0;  // 0: no checks of their own
    int lead_minutes = 0;
    std::uint64_t next_check_ms = 0;
};

update_settings settings;
std::deque<install> installs;  // references stay valid as installs are added
std::shared_ptr<build_check_work> check;  // the check under way
std::vector<std::wstring> check_requests;  // installs whose restarts wait for a check
std::array<int, slot_table.size()> check_awaited{};  // the check count a slot's restart waits for; 0: none
std::array<std::uint64_t, slot_table.size()> waiting_since_ms{};  // a planned restart's wait for steamcmd; 0: none

// The install a slot's server lies in: while a restart is under way, the one it
// began with, whatever the slot learns meanwhile.
std::wstring install_folder_of(const slot& s) { return restart_install(s).value_or(slot_server_folder(s)); }

install* find_install(const std::wstring& folder) {
    for (install& each : installs)
        if (same_folder(each.folder, folder)) return &each;
    return nullptr;
}

install& install_of(const std::wstring& folder) {
    if (install* found = find_install(folder)) return *found;
    install& added = installs.emplace_back();
    added.folder = folder;
    return added;
}

std::vector<const slot*> started_slots_of(const install& in) {
    std::vector<const slot*> slots;
    for (const slot& s : slot_table)
        if (slot_started(s) && same_folder(install_folder_of(s), in.folder)) slots.push_back(&s);
    return slots;
}

void add_once(std::vector<std::wstring>& folders, const std::wstring& folder) {
    if (std::ranges::none_of(folders, [&](const std::wstring& f) { return same_folder(f, folder); }))
        folders.push_back(folder);
}

// The installs of the started slots, each once.
std::vector<std::wstring> started_installs() {
    std::vector<std::wstring> folders;
    for (const slot& s : slot_table)
        if (slot_started(s)) add_once(folders, install_folder_of(s));
    return folders;
}

// An install's line; named after the text where the started slots' servers lie in
// more than one install: relative to the tool's folder below it, whole otherwise.
void say_of_install(const install& in, const std::string& text) {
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
    const update_restart_plan plan = plan_update_restart(now, settings.lead_minutes);
    in.restart = update_restart{plan, local_date_time(local_seconds(current_time()) + (plan.moment - now)), now - 1};
}

// The newest build known is not tried by an update restart again.
void mark_newest_failed(install& in) {
    if (in.known) in.failed_builds.push_back(in.known->newest);
}

void take_check(install& in, const check_result& result) {
    ++in.checks_done;
    if (const std::optional<std::string> line = check_news(in.said, result)) say_of_install(in, *line);
    if (!result.failure.empty()) return;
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
    for (std::size_t at = 0; at < outcome->installs.size(); ++at)
        take_check(install_of(outcome->installs[at]), check_result_of(outcome->manifests[at], outcome->run));
}

bool steamcmd_busy() {
    return check || std::ranges::any_of(installs, [](const install& in) { return in.update.has_value(); });
}

// A check when one is due, or asked for by a restart, and steamcmd is free.
void start_check_when_due() {
    if (steamcmd_busy()) return;
    const std::uint64_t now = steady_ms();
    std::vector<std::wstring> folders;
    for (const std::wstring& folder : std::exchange(check_requests, {})) add_once(folders, folder);
    if (settings.check_every_ms && now >= settings.next_check_ms) {
        settings.next_check_ms = now + settings.check_every_ms;
        for (const std::wstring& folder : started_installs()) add_once(folders, folder);
    }
    if (!folders.empty()) check = start_build_check(settings.steamcmd, std::move(folders));
}

// The restarts of the install that wait for the update step.
std::vector<const slot*> waiting_restarts_of(const install& in) {
    std::vector<const slot*> slots = started_slots_of(in);
    std::erase_if(slots, [](const slot* s) { return !waiting_for_update(*s); });
    return slots;
}

void release_waiting(const install& in) {
    for (const slot* s : waiting_restarts_of(in)) release_restart(*s);
}

// The update restart: its warnings, then the restart of every slot of the install,
// once none of them is in a planned restart.
void drive_update_restart(install& in) {
    if (!in.restart || in.restart->begun) return;
    update_restart& restart = *in.restart;
    const std::vector<const slot*> slots = started_slots_of(in);
    if (slots.empty() || !in.newer_known()) return in.restart.reset();  // nothing left to update
    const std::int64_t now = utc_seconds();
    std::vector<int> warnings;
    for (const int event : due_update_events(restart.plan, warning_minutes, restart.looked_at, now)) {
        if (event == 0) restart.due = true;
        else warnings.push_back(event);
    }
    restart.looked_at = now;
    if (!warnings.empty())
        for (const slot* s : slots) warn_of_update_restart(*s, warnings, restart.local);
    if (!restart.due || std::ranges::any_of(slots, [](const slot* s) { return restart_under_way(*s); })) return;
    for (const slot* s : slots) begin_update_restart(*s, restart.local);
    restart.begun = true;
}

// An update restart whose slots all ended before the update (their servers would
// not end): the build is not tried by an update restart again.
void end_update_restart_without_update(install& in) {
    if (!in.restart || !in.restart->begun || in.update) return;
    const std::vector<const slot*> slots = started_slots_of(in);
    if (std::ranges::any_of(slots, [](const slot* s) { return restart_kind_under_way(*s) == restart_kind::update; }))
        return;
    // All stopped by their buttons meanwhile, or no newer build to aim at any more.
    if (slots.empty() || !in.newer_known()) return in.restart.reset();
    say_of_install(in, "服务端更新失败: 服务端未能结束,未更新");
    mark_newest_failed(in);
    in.restart.reset();
}

// The run's progress, at most once a minute; its outcome frees the restarts that
// waited for it.
void follow_update(install& in) {
    if (!in.update) return;
    update_run& run = *in.update;
    const int percent = *run.work.progress;
    if (progress_worth_saying(run.progress, steady_ms(), percent)) {
        say_of_install(in, "服务端更新中: " + std::to_string(percent) + "%");
        run.progress = {steady_ms(), percent};
    }
    const std::optional<app_update_outcome> outcome = run.work.done->result();
    if (!outcome) return;
    const update_result result = update_result_of(outcome->run, outcome->manifest, run.aimed_at);
    say_of_install(in, update_line(result));
    std::string written, unwritable;
    for (const std::string& name : outcome->kept.written) written += (written.empty() ? "" : "、") + name;
    for (const server_path& file : outcome->kept.unwritable) unwritable += (unwritable.empty() ? "" : "、") + file.text;
    if (!written.empty()) say_of_install(in, "服务端更新后已重新写入设置: " + written);
    if (!unwritable.empty()) say_of_install(in, "服务端更新后重新写入设置失败,以下配置文件无法写入: " + unwritable);
    if (result.updated) in.known->installed.build = result.build;
    else in.failed_builds.push_back(run.aimed_at);
    in.update.reset();
    in.restart.reset();
    release_waiting(in);
}

// The -userdir= values of the install's servers, each once (letter case folded):
// the settings an update resets are read as each of them reads them.
std::vector<std::string> user_dirs_of(const install& in) {
    std::vector<std::string> user_dirs;
    for (const slot* s : started_slots_of(in)) {
        std::string user_dir = slot_server_files(*s).user_dir;
        if (std::ranges::none_of(user_dirs, [&](const std::string& u) { return to_lower_case(u) == to_lower_case(user_dir); }))
            user_dirs.push_back(std::move(user_dir));
    }
    return user_dirs;
}

void start_update(install& in) {
    in.update = update_run{start_app_update(settings.steamcmd, in.folder, in.known->installed.branch, user_dirs_of(in)),
                           in.known->newest, {}};
}

// Whether a server of the install runs, other than those of the restarts that
// wait at the update step: a list that cannot be had counts as running, and so
// does a hung server's restart, which starts its server again without waiting.
bool other_server_of_install_runs(const install& in) {
    return std::ranges::any_of(started_slots_of(in), [](const slot* s) {
        return !waiting_for_update(*s) &&
               (slot_server_running(*s) != false || restart_kind_under_way(*s) == restart_kind::hang);
    });
}

// A restart that ended while it waited for its check (停止监控) leaves nothing
// behind for the slot's next one.
void forget_restarts_no_longer_waiting() {
    for (const slot& s : slot_table)
        if (!waiting_for_update(s)) check_awaited[slot_index(s)] = waiting_since_ms[slot_index(s)] = 0;
}


// What the updates' clock sees of a restart waiting at its update step (see
// update_choice.h). A planned restart without checks of their own asks for one.
waiting_restart facts_of(const slot& s, install& in) {
    waiting_restart facts;
    facts.update_restart = restart_kind_under_way(s) == restart_kind::update;
    if (!facts.update_restart && !settings.check_every_ms) {
        int& awaited = check_awaited[slot_index(s)];
        if (awaited == 0) {
            awaited = in.checks_done + 1;
            check_requests.push_back(in.folder);
        }
        facts.awaits_check = in.checks_done < awaited;
    }
    facts.newer_build_known = in.newer_known();
    facts.others_not_down = std::ranges::any_of(started_slots_of(in), [](const slot* o) {
        return restart_kind_under_way(*o) == restart_kind::update && !waiting_for_update(*o);
    });
    if (!facts.awaits_check && facts.newer_build_known) facts.other_server_runs = other_server_of_install_runs(in);
    facts.steamcmd_busy = steamcmd_busy();
    std::uint64_t& since = waiting_since_ms[slot_index(s)];
    if (since == 0) since = steady_ms();
    facts.waited_ms = steady_ms() - since;
    return facts;
}

// The restarts of the install that wait at the update step, while no update runs.
void serve_waiting_restarts(install& in) {
    if (in.update) return;  // they wait for it; its end releases them
    for (const slot* s : waiting_restarts_of(in)) {
        switch (next_update_choice(facts_of(*s, in))) {
            case update_choice::stop_waiting:
                append_log_line(std::string(s->process_word) + "定时重启: 等待steamcmd已超过10分钟,本次不更新 ");
                [[fallthrough]];
            case update_choice::go_on:
                check_awaited[slot_index(*s)] = 0;
                release_restart(*s);
                continue;
            case update_choice::wait:
                continue;
            case update_choice::fail:
                say_of_install(in, "服务端更新失败: 服务端仍在运行,未更新");
                mark_newest_failed(in);
                in.restart.reset();
                return release_waiting(in);
            case update_choice::update:
                for (const slot* waiting : waiting_restarts_of(in)) check_awaited[slot_index(*waiting)] = 0;
                return start_update(in);
        }
    }
}

}  // namespace

void set_server_updates(const std::wstring& steamcmd, std::optional<int> check_minutes, int lead_minutes) {
    hold_restarts_for_updates();
    settings.steamcmd = steamcmd;
    settings.check_every_ms = check_minutes ? static_cast<std::uint64_t>(*check_minutes) * 60 * 1000 : 0;
    settings.lead_minutes = lead_minutes;
    settings.next_check_ms = steady_ms() + first_check_after_ms;
    set_period(control::更新时钟, update_period_ms);
}

void update_tick() {
    forget_restarts_no_longer_waiting();
    for (const slot& s : slot_table)
        if (waiting_for_update(s)) install_of(install_folder_of(s));  // each served below
    take_check_outcome();
    for (install& in : installs) {
        follow_update(in);
        drive_update_restart(in);
        serve_waiting_restarts(in);
        end_update_restart_without_update(in);
    }
    start_check_when_due();
}

bool folder_updating(const std::wstring& folder) {
    const install* in = find_install(folder);
    return in && in->update;
}

bool install_updating(const slot& s) {
    return folder_updating(install_folder_of(s));
}
