/*
 * Checks the steamcmd update flow. The installed build and branch are read from the app manifest
 * and compared with steamcmd's app info answer, and check_news decides which check results the log
 * repeats. Further tests cover the steamcmd arguments, the update restart with its warnings,
 * judging an update by the manifest alone, and throttling progress lines. check_result_of feeds
 * check_line and check_news, and its installed branch feeds app_update_arguments.
 */
#include "updates/update_plan.h"

#include <gtest/gtest.h>

namespace {

// The beta key as the manifest holds it, escapes and all.
std::string manifest_following(const std::string& beta_key) {
    // Builds a manifest with a fixed buildid and the given BetaKey text, which goes in raw, so a
    // case can place manifest escapes in it.
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"443030\"\n\t\"buildid\"\t\t\"20893543\"\n"
           "\t\"UserConfig\"\n\t{\n\t\t\"BetaKey\"\t\t\"" + beta_key + "\"\n\t}\n}\n";
}

const std::string installed_manifest = manifest_following("conan-exiles-legacy");

// Builds an app info answer holding one branch with one buildid; the check reads only the entry
// for the installed branch, or public for an empty beta key.
std::string answer_with(const std::string& branch, const std::string& build) {
    return "Loading Steam API...OK\r\nAppID : 443030, change number : 1/0\r\n\"443030\"\r\n{\r\n\t\"depots\"\r\n\t{\r\n"
           "\t\t\"branches\"\r\n\t\t{\r\n\t\t\t\"" + branch + "\"\r\n\t\t\t{\r\n\t\t\t\t\"buildid\"\t\t\"" + build +
           "\"\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n}\r\n";
}

steamcmd_run exited(unsigned long code, std::string output) { return {run_end::exited, code, std::move(output)}; }

struct check_case {
    const char* what;
    std::optional<std::string> manifest;
    steamcmd_run run;
    std::string line;
};

TEST(UpdatePlan, WhatACheckFoundAndHowTheLogSaysIt) {
    // A newer build needs a strictly higher buildid. An answer lacking the branch, or cut short,
    // fails naming it. A non-zero exit fails whatever it printed, and a missing manifest, or one
    // without a buildid, fails on the manifest.
    const check_case cases[] = {
        {"a newer build of the install's branch", installed_manifest,
         exited(0, answer_with("conan-exiles-legacy", "20950001")), "发现服务端更新: 20893543 → 20950001"},
        {"the same build", installed_manifest, exited(0, answer_with("conan-exiles-legacy", "20893543")),
         "服务端已是最新版本: 20893543"},
        {"an older build is no update", installed_manifest, exited(0, answer_with("conan-exiles-legacy", "20000000")),
         "服务端已是最新版本: 20893543"},
        {"only the default branch answered", installed_manifest, exited(0, answer_with("public", "29999999")),
         "服务端更新检查失败: steamcmd的应答中没有分支 conan-exiles-legacy 的版本号"},
        {"an answer cut off", installed_manifest,
         exited(0, answer_with("conan-exiles-legacy", "20950001").substr(0, 120)),
         "服务端更新检查失败: steamcmd的应答中没有分支 conan-exiles-legacy 的版本号"},
        {"a failed run, whatever it printed", installed_manifest,
         exited(8, answer_with("conan-exiles-legacy", "20950001")), "服务端更新检查失败: steamcmd退出代码 8"},
        {"steamcmd that never ended", installed_manifest, {run_end::too_long, 0, ""},
         "服务端更新检查失败: steamcmd运行5分钟仍未结束,已将其结束"},
        {"steamcmd that cannot start", installed_manifest, {run_end::not_started, 2, ""},
         "服务端更新检查失败: 无法启动steamcmd(错误代码 2)"},
        {"no manifest", std::nullopt, exited(0, answer_with("public", "20950001")),
         "服务端更新检查失败: 无法读取服务端的steamapps\\appmanifest_443030.acf"},
        {"a manifest without a build", "\"AppState\"\n{\n}\n", exited(0, answer_with("public", "20950001")),
         "服务端更新检查失败: 无法读取服务端的steamapps\\appmanifest_443030.acf"},
    };
    for (const check_case& c : cases) {
        const check_result result = check_result_of(c.manifest, c.run);
        EXPECT_EQ(check_line(result), c.line) << c.what;
        // In these cases newer() is true exactly for the line that announces a found update.
        EXPECT_EQ(result.newer(), c.line.starts_with("发现")) << c.what;
    }
}

TEST(UpdatePlan, TheFirstResultAndEachChangeAreSaidAFailureOnce) {
    const auto up_to_date = [](std::uint64_t build) { return check_result{{}, {build, "public"}, build}; };
    const auto newer = [](std::uint64_t from, std::uint64_t to) { return check_result{{}, {from, "public"}, to}; };
    const auto failed = [](const char* reason) { return check_result{reason, {}, 0}; };
    // The same result twice is said once. Of several failures in a row only the first is said,
    // even when the reason changes, and the next success is said again although it matches the
    // result before the failure. A new latest build is always said.
    const struct {
        check_result result;
        std::optional<std::string> said;
    } checks[] = {
        {up_to_date(100), "服务端已是最新版本: 100"},
        {up_to_date(100), std::nullopt},
        {newer(100, 200), "发现服务端更新: 100 → 200"},
        {newer(100, 200), std::nullopt},
        {failed("steamcmd退出代码 8"), "服务端更新检查失败: steamcmd退出代码 8"},
        {failed("steamcmd运行5分钟仍未结束,已将其结束"), std::nullopt},
        {newer(100, 200), "发现服务端更新: 100 → 200"},
        {newer(100, 300), "发现服务端更新: 100 → 300"},
        {up_to_date(300), "服务端已是最新版本: 300"},
    };
    check_said said;
    for (std::size_t at = 0; at < std::size(checks); ++at)
        EXPECT_EQ(check_news(said, checks[at].result), checks[at].said) << "check " << at;
}

TEST(UpdatePlan, BuildQueryArguments) {
    EXPECT_EQ(build_query_arguments(), L"+login anonymous +app_info_update 1 +app_info_print 443030 +quit");
}

struct arguments_case {
    const char* what;
    std::wstring folder;
    std::string beta_key;
    std::wstring arguments;  // of the update the check found
    std::string line;        // of the check, when it fails
};

// From the install's manifest through its check to steamcmd's update arguments: a
// branch that could break them fails the check, so no update ever takes it.
TEST(UpdatePlan, UpdateArgumentsFromTheInstallsFolderAndBranch) {
    const arguments_case cases[] = {
        {"an empty beta key: the default branch, which takes no -beta", L"D:\\Conan Server", "",
         L"+force_install_dir \"D:\\Conan Server\" +login anonymous +app_update 443030 +quit", ""},
        {"the legacy branch", L"D:\\S", "conan-exiles-legacy",
         L"+force_install_dir \"D:\\S\" +login anonymous +app_update 443030 -beta conan-exiles-legacy +quit", ""},
        {"a drive's root: its backslash would escape the quote", L"D:\\", "",
         L"+force_install_dir \"D:\\\\\" +login anonymous +app_update 443030 +quit", ""},
        {"a folder ending in a backslash", L"D:\\Conan Server\\", "",
         L"+force_install_dir \"D:\\Conan Server\\\\\" +login anonymous +app_update 443030 +quit", ""},
        {"a branch with a blank would add a command", L"D:\\S", "x +app_uninstall 443030", L"",
         "服务端更新检查失败: 分支名称无效: x +app_uninstall 443030"},
        {"a branch with a quote would end the argument", L"D:\\S", "x\\\" +quit", L"",
         "服务端更新检查失败: 分支名称无效: x\" +quit"},
        {"a branch in other letters, named as the log writes", L"D:\\S", "\xE6\xB5\x8B\xE8\xAF\x95", L"",
         "服务端更新检查失败: 分支名称无效: 测试"},
    };
    for (const arguments_case& c : cases) {
        const check_result result = check_result_of(
            manifest_following(c.beta_key), exited(0, answer_with(c.beta_key.empty() ? "public" : c.beta_key, "20950001")));
        if (!c.line.empty()) {
            EXPECT_EQ(check_line(result), c.line) << c.what;
            continue;
        }
        ASSERT_TRUE(result.newer()) << c.what << ": " << check_line(result);
        const std::string& branch = result.installed.branch;
        // Widening byte by byte suffices here, since the branches that reach this line are empty
        // or plain letters and hyphens.
        EXPECT_EQ(app_update_arguments(c.folder, std::wstring(branch.begin(), branch.end())), c.arguments) << c.what;
    }
}

struct restart_case {
    const char* what;
    std::int64_t found;
    int lead;
    std::int64_t moment;
    std::vector<int> warnings;  // all that are ever given, in order
};

TEST(UpdatePlan, TheUpdateRestartAndItsWarnings) {
    constexpr int warnings[] = {15, 5, 1};
    // The moment is the found second rounded up to a whole minute, plus the lead: 601 rounds to
    // 660, plus 900 gives 1560; 630 with a 10-minute lead gives 660 plus 600, 1260. Warnings
    // longer than the lead are skipped, and 0 is given at the moment itself.
    const restart_case cases[] = {
        {"found on a whole minute: the lead exactly", 600, 15, 1500, {15, 5, 1, 0}},
        {"found within a minute: the next whole minute", 601, 15, 1560, {15, 5, 1, 0}},
        {"a lead of ten minutes has no 15-minute warning", 630, 10, 1260, {5, 1, 0}},
        {"a lead of one minute", 659, 1, 720, {1, 0}},
        {"the longest lead", 0, 60, 3600, {15, 5, 1, 0}},
    };
    for (const restart_case& c : cases) {
        const update_restart_plan plan = plan_update_restart(c.found, c.lead);
        EXPECT_EQ(plan.moment, c.moment) << c.what;
        // Looked at every second from the moment it was found, then once late.
        std::vector<int> given;
        // Each call covers the span after its first time up to and including its second. For found
        // 600 and moment 1500, the 15-minute warning falls at 600 and is caught by the call from
        // 599 to 600.
        for (std::int64_t now = c.found; now <= c.moment + 5; ++now)
            for (const int event : due_update_events(plan, warnings, now - 1, now)) given.push_back(event);
        EXPECT_EQ(given, c.warnings) << c.what;
    }
    const update_restart_plan plan = plan_update_restart(600, 15);
    EXPECT_EQ(due_update_events(plan, warnings, 599, 2000), (std::vector<int>{15, 5, 1, 0}))
        << "a tick that comes late gives all it passed, in order";
    // A call starting at the moment itself gives nothing, as the span excludes its start, so the
    // restart is not given twice.
    EXPECT_TRUE(due_update_events(plan, warnings, 1500, 1600).empty()) << "given once";
}

struct update_case {
    const char* what;
    steamcmd_run run;
    std::optional<std::string> manifest;
    std::string line;
};

TEST(UpdatePlan, TheManifestIsTheOnlyProofOfAnUpdate) {
    const auto manifest_of = [](const std::string& build) {
        return "\"AppState\"\n{\n\t\"buildid\"\t\t\"" + build + "\"\n}\n";
    };
    // An update counts as done when the manifest's build is at least the target, even after a
    // failed run or a claimed success with error text. Otherwise the failure names the exit code
    // when the run failed, the silence limit, or the unchanged build, and a missing manifest fails
    // too.
    const update_case cases[] = {
        {"the build aimed at", exited(0, "Success! App '443030' fully installed."), manifest_of("20950001"),
         "服务端已更新: 20950001"},
        {"a newer one published meanwhile", exited(0, ""), manifest_of("20960000"), "服务端已更新: 20960000"},
        {"success claimed, the old build kept", exited(0, "Error! App '443030' state is 0x602 after update job."),
         manifest_of("20893543"), "服务端更新失败: 服务端版本仍为 20893543"},
        {"a failed run says why", exited(8, ""), manifest_of("20893543"), "服务端更新失败: steamcmd退出代码 8"},
        {"a failed run, the build there all the same", exited(8, ""), manifest_of("20950001"),
         "服务端已更新: 20950001"},
        {"no output for an hour", {run_end::silent_too_long, 0, ""}, manifest_of("20893543"),
         "服务端更新失败: steamcmd 60分钟无输出,已将其结束"},
        {"the manifest gone", exited(0, ""), std::nullopt,
         "服务端更新失败: 无法读取服务端的steamapps\\appmanifest_443030.acf"},
    };
    for (const update_case& c : cases)
        EXPECT_EQ(update_line(update_result_of(c.run, c.manifest, 20950001)), c.line) << c.what;
}

TEST(UpdatePlan, ProgressTheFirstFigureThenOneAMinute) {
    struct step {
        std::uint64_t at_ms;
        int percent;
        bool said;
    };
    // A step with -1 carries no figure and is not said, and the first figure is said. Later
    // figures are said only when a minute or more has passed since the last said figure and the
    // figure differs: 62000 with 20 follows 2000 with 3, while 122000 with 20 repeats it.
    const step steps[] = {{1000, -1, false}, {2000, 3, true},      {30000, 20, false}, {62000, 20, true},
                          {90000, 45, false}, {122000, 20, false}, {130000, 52, true}};
    progress_said said;
    for (const step& s : steps) {
        EXPECT_EQ(progress_worth_saying(said, s.at_ms, s.percent), s.said) << s.at_ms;
        // The test records each said figure itself, so the next step is judged against it.
        if (s.said) said = {s.at_ms, s.percent};
    }
}

}  // namespace
