// The choices of a server update, as functions of what steamcmd and an install's
// manifest gave: steamcmd's arguments, what a check found and how the log says it,
// when an update restart falls and which of its warnings are due, what an update
// run achieved, and which progress figures the log shows. The edge runs steamcmd
// (steamcmd.h); the planned restarts apply what is found here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updates/server_builds.h"

// The install's manifest, below its folder.
inline constexpr std::string_view manifest_file = "steamapps\\appmanifest_443030.acf";

// steamcmd's cache of the apps' information, below its own folder: removed before
// each check, or steamcmd may answer with a stale build.
inline constexpr std::string_view app_info_cache_file = "appcache\\appinfo.vdf";

// "+login anonymous +app_info_update 1 +app_info_print 443030 +quit"
std::wstring build_query_arguments();

// "+force_install_dir "FOLDER" +login anonymous +app_update 443030 [-beta BRANCH]
// +quit"; the default branch takes no -beta. No validate: it would restore every
// shipped file the operator edited. The branch is one a check succeeded with
// (check_result_of fails any other name), so it needs no quotes.
std::wstring app_update_arguments(std::wstring_view folder, std::wstring_view branch);

// How a run of steamcmd ended.
enum class run_end { exited, not_started, too_long, silent_too_long };

struct steamcmd_run {
    run_end end = run_end::exited;
    unsigned long code = 0;  // the exit code; for not_started, the system's error
    std::string output;
};

// The reason a run failed, in the log's words; empty when it exited with 0.
std::string steamcmd_failure(const steamcmd_run& run);

// What one check found for one install: failed (with the reason), or its build,
// its branch and that branch's newest build.
struct check_result {
    std::string failure;  // empty when the check succeeded
    installed_build installed;
    std::uint64_t newest = 0;

    bool newer() const { return failure.empty() && newest > installed.build; }
};

// From the install's manifest (nothing when it cannot be read) and the run that
// asked for the newest builds. A failed run fails the check, whatever it printed;
// so does a branch named with anything but ASCII letters, digits, '.', '_' and '-'.
check_result check_result_of(const std::optional<std::string>& manifest, const steamcmd_run& run);

// "服务端已是最新版本: N", "发现服务端更新: A → B", "服务端更新检查失败: ...".
std::string check_line(const check_result& result);

// What the log last said of an install's checks.
struct check_said {
    std::string line;
    bool failed = false;
};

// The line to say of a check, if any: the first result and then each change; a
// failure once, until a check succeeds again. The record moves on.
std::optional<std::string> check_news(check_said& said, const check_result& result);

// An update restart: at the first whole minute at least the lead after the update
// was found; in UTC seconds, which no change of the local time's offset moves.
struct update_restart_plan {
    std::int64_t found = 0, moment = 0;
};

update_restart_plan plan_update_restart(std::int64_t found, int lead_minutes);

// Of the warnings (minutes before, earliest first), those that fall after the
// update was found, and the restart itself (0): those whose moments lie after
// looked_at and no later than now, earliest first.
std::vector<int> due_update_events(const update_restart_plan& plan, std::span<const int> warnings,
                                   std::int64_t looked_at, std::int64_t now);

// What an update run achieved: the manifest after it (nothing when it cannot be
// read) holds the build aimed at or a newer one. steamcmd can exit with 0 after a
// failed update: the manifest is the only proof.
struct update_result {
    bool updated = false;
    std::uint64_t build = 0;  // the manifest's build when updated
    std::string failure;
};

update_result update_result_of(const steamcmd_run& run, const std::optional<std::string>& manifest,
                               std::uint64_t aimed_at);

// "服务端已更新: N" or "服务端更新失败: ...".
std::string update_line(const update_result& result);

// The progress figures the log shows: the first, then at most one a minute, each
// only when it moved.
struct progress_said {
    std::uint64_t at_ms = 0;
    int percent = -1;  // none said yet
};

bool progress_worth_saying(const progress_said& said, std::uint64_t now_ms, int percent);
