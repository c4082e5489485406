/*
 * Turns what steamcmd printed and what a manifest holds into steamcmd arguments, check and update
 * results, log lines, restart moments and due warnings. Nothing here runs steamcmd or opens files
 * itself; check_news alone changes an argument, the record it is given.
 */
#include "updates/update_plan.h"

#include <algorithm>

#include "base/text_encodings.h"

namespace {

constexpr std::int64_t seconds_a_minute = 60;
constexpr std::uint64_t progress_every_ms = 60000;

std::wstring wide_of(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string build_text(std::uint64_t build) { return std::to_string(build); }

// A branch name steamcmd takes as one plain argument: no blank, quote or other
// character that could end it or start a command of its own.
bool branch_name_valid(std::string_view branch) {
    // An empty name fails too: "beta-1.2" passes, while "my beta" fails on its blank.
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    };
    return !branch.empty() && std::ranges::all_of(branch, plain);
}

// A folder as one quoted argument. Backslashes before a quote escape it, so those
// at the folder's end (a drive's root, "D:\") are doubled.
std::wstring quoted_folder(std::wstring_view folder) {
    const std::size_t last_kept = folder.find_last_not_of(L'\\');
    const std::size_t trailing = folder.size() - (last_kept == std::wstring_view::npos ? 0 : last_kept + 1);
    return L"\"" + std::wstring(folder) + std::wstring(trailing, L'\\') + L"\"";
}

}  // namespace

std::wstring build_query_arguments() {
    return L"+login anonymous +app_info_update 1 +app_info_print " + wide_of(server_app_id) + L" +quit";
}

std::wstring app_update_arguments(std::wstring_view folder, std::wstring_view branch) {
    std::wstring arguments =
        L"+force_install_dir " + quoted_folder(folder) + L" +login anonymous +app_update " + wide_of(server_app_id);
    // Only the exact name public leaves out -beta. The branch goes in unquoted, so it must be a
    // name that branch_name_valid let through.
    if (branch != L"public") arguments += L" -beta " + std::wstring(branch);
    return arguments + L" +quit";
}

std::string steamcmd_failure(const steamcmd_run& run) {
    switch (run.end) {
        case run_end::not_started:
            return "无法启动steamcmd(错误代码 " + std::to_string(run.code) + ")";
        case run_end::too_long:
            return "steamcmd运行5分钟仍未结束,已将其结束";
        case run_end::silent_too_long:
            return "steamcmd 60分钟无输出,已将其结束";
        case run_end::exited:
            break;
    }
    return run.code == 0 ? std::string() : "steamcmd退出代码 " + std::to_string(run.code);
}

check_result check_result_of(const std::optional<std::string>& manifest, const steamcmd_run& run) {
    check_result result;
    // Failures come in a fixed order: unreadable manifest, invalid branch name, the run's own
    // failure, then a branch missing from the answer. Every failure after the first still leaves
    // installed filled in.
    const std::optional<installed_build> installed = manifest ? installed_build_of(*manifest) : std::nullopt;
    if (!installed) {
        result.failure = "无法读取服务端的" + std::string(manifest_file);
        return result;
    }
    result.installed = *installed;
    if (!branch_name_valid(installed->branch)) {
        result.failure = "分支名称无效: " + window_text_from_utf8(installed->branch);
        return result;
    }
    if (result.failure = steamcmd_failure(run); !result.failure.empty()) return result;
    const std::optional<std::uint64_t> newest = newest_build_of(run.output, installed->branch);
    if (!newest) {
        result.failure = "steamcmd的应答中没有分支 " + window_text_from_utf8(installed->branch) + " 的版本号";
        return result;
    }
    result.newest = *newest;
    return result;
}

std::string check_line(const check_result& result) {
    if (!result.failure.empty()) return "服务端更新检查失败: " + result.failure;
    if (!result.newer()) return "服务端已是最新版本: " + build_text(result.installed.build);
    return "发现服务端更新: " + build_text(result.installed.build) + " → " + build_text(result.newest);
}

std::optional<std::string> check_news(check_said& said, const check_result& result) {
    const std::string line = check_line(result);
    const bool failed = !result.failure.empty();
    // Failures are said once until a success comes between them, even when their reasons differ. A
    // success is said whenever its line changes, so the same build checked twice is said once.
    const bool news = failed ? !said.failed : line != said.line;
    said = {line, failed};
    return news ? std::optional(line) : std::nullopt;
}

update_restart_plan plan_update_restart(std::int64_t found, int lead_minutes) {
    const std::int64_t earliest = found + lead_minutes * seconds_a_minute;
    // The double modulo keeps the remainder between 0 and 59 even for negative times. For example,
    // found 1000 with a lead of 5 gives 1300, which is 40 into its minute, so the moment becomes
    // 1320.
    const std::int64_t into_minute = ((earliest % seconds_a_minute) + seconds_a_minute) % seconds_a_minute;
    return {found, into_minute == 0 ? earliest : earliest + seconds_a_minute - into_minute};
}

std::vector<int> due_update_events(const update_restart_plan& plan, std::span<const int> warnings,
                                   std::int64_t looked_at, std::int64_t now) {
    std::vector<int> due;
    const auto take = [&](int minutes_before) {
        // With moment 1320 and found 1000, a 10-minute warning at 720 falls before found and is
        // dropped. Each event is due only inside the window (looked_at, now].
        const std::int64_t at = plan.moment - minutes_before * seconds_a_minute;
        if (at >= plan.found && at > looked_at && at <= now) due.push_back(minutes_before);
    };
    for (const int minutes : warnings) take(minutes);
    take(0);
    return due;
}

update_result update_result_of(const steamcmd_run& run, const std::optional<std::string>& manifest,
                               std::uint64_t aimed_at) {
    const std::optional<installed_build> after = manifest ? installed_build_of(*manifest) : std::nullopt;
    // The build aimed at, or any later one, counts as a success whatever steamcmd's exit code.
    if (after && after->build >= aimed_at) return {true, after->build, {}};
    // steamcmd's own failure says most; else the build the install still holds.
    std::string failure = steamcmd_failure(run);
    if (failure.empty())
        failure = after ? "服务端版本仍为 " + build_text(after->build)
                        : "无法读取服务端的" + std::string(manifest_file);
    return {false, 0, failure};
}

std::string update_line(const update_result& result) {
    return result.updated ? "服务端已更新: " + build_text(result.build) : "服务端更新失败: " + result.failure;
}

bool progress_worth_saying(const progress_said& said, std::uint64_t now_ms, int percent) {
    // If 40 was said at 10000 ms, then 55 waits at 50000 ms and is said at 70000 ms.
    if (percent < 0 || percent == said.percent) return false;
    return said.percent < 0 || now_ms - said.at_ms >= progress_every_ms;
}
