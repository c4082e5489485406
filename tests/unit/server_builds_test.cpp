/*
 * Checks the readers of steamcmd's app-information answers and of app manifests. read_section
 * finds a named brace section even with other lines printed before it, and keyvalues::find walks a
 * path of keys inside it. newest_build_of, installed_build_of and update_progress_of give the
 * newest build of a branch, the installed build with the branch it follows, and an update's
 * percent. In the cases, text that is cut off, malformed or about another app gives nullopt or
 * nullptr.
 */
#include "updates/server_builds.h"

#include <gtest/gtest.h>

#include "updates/steam_keyvalues.h"

namespace {

// steamcmd's answer as it prints it: its own lines, then the app's information.
const std::string banner =
    "Redirecting stderr to 'C:\\steamcmd\\logs\\stderr.txt'\r\n"
    "[  0%] Checking for available updates...\r\n"
    "Loading Steam API...OK\r\n"
    "AppID : 443030, change number : 29384756/0, last change : Sat Dec 12 10:00:00 2026\r\n";

// The app section nests depots, a config section written on one line and two branches. The legacy
// branch's description holds escaped quotes and a // that must stay part of the value.
const std::string answer = banner +
                           "\"443030\"\r\n{\r\n"
                           "\t\"common\"\r\n\t{\r\n\t\t\"name\"\t\t\"Conan Exiles Dedicated Server\"\r\n\t}\r\n"
                           "\t\"depots\"\r\n\t{\r\n"
                           "\t\t\"443031\"\r\n\t\t{\r\n\t\t\t\"config\" { \"oslist\" \"windows\" }\r\n\t\t}\r\n"
                           "\t\t\"branches\"\r\n\t\t{\r\n"
                           "\t\t\t\"public\"\r\n\t\t\t{\r\n\t\t\t\t\"buildid\"\t\t\"20950001\"\r\n"
                           "\t\t\t\t\"timeupdated\"\t\t\"1765530000\"\r\n\t\t\t}\r\n"
                           "\t\t\t\"conan-exiles-legacy\"\r\n\t\t\t{\r\n\t\t\t\t\"buildid\"\t\t\"18000000\"\r\n"
                           "\t\t\t\t\"description\"\t\t\"the \\\"old\\\" build // not a comment\"\r\n\t\t\t}\r\n"
                           "\t\t}\r\n\t}\r\n}\r\n";

// The section is found by its key past the banner's lines, which are not read as key-values. Paths
// match keys in any letter case, so DEPOTS finds depots.
TEST(SteamKeyValues, NestingEscapesCommentsAndTheLinesBefore) {
    const std::optional<keyvalues> app = read_section(answer, "443030");
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->key, "443030");
    const keyvalues* legacy = app->find({"DEPOTS", "branches", "conan-exiles-legacy"});
    ASSERT_NE(legacy, nullptr) << "keys in any letter case";
    EXPECT_EQ(legacy->find({"description"})->value, "the \"old\" build // not a comment");
    EXPECT_EQ(app->find({"depots", "443031", "config", "oslist"})->value, "windows") << "a section on one line";
    // A key missing anywhere along the path gives nullptr, not an empty section.
    EXPECT_EQ(app->find({"depots", "nothing"}), nullptr);
    // The // outside quotes is skipped as a comment, both on a line of its own and after an
    // opening brace.
    EXPECT_TRUE(read_section("// a comment\r\n\"a\" { // here too\r\n \"b\" \"c\" }", "a")->find({"b"}));
}

// Each broken text must give nullopt. The inputs are half an answer, one whose last closing braces
// are cut off, the banner alone, an empty string, a key with no section after it, a key with no
// value, and an unterminated quote.
TEST(SteamKeyValues, AnAnswerThatCannotBeReadGivesNothing) {
    for (const std::string& broken : {answer.substr(0, answer.size() / 2), answer.substr(0, answer.size() - 4),
                                      banner, std::string(), banner + "\"443030\"\r\n", banner + "\"443030\" { \"a\" }",
                                      banner + "\"443030\" { \"a\" \"b }"})
        EXPECT_FALSE(read_section(broken, "443030").has_value()) << broken;
}

// buildid is read under depots, branches and the named branch. A branch the answer lacks gives
// nullopt, as does an answer missing its last ten characters and so its closing braces.
TEST(ServerBuilds, TheNewestBuildOfTheInstallsBranch) {
    EXPECT_EQ(newest_build_of(answer, "public"), 20950001u);
    EXPECT_EQ(newest_build_of(answer, "conan-exiles-legacy"), 18000000u);
    EXPECT_EQ(newest_build_of(answer, "beta"), std::nullopt) << "no such branch";
    EXPECT_EQ(newest_build_of(answer.substr(0, answer.size() - 10), "public"), std::nullopt) << "cut off";
    std::string other_app = answer;
    // Replacing the quoted id (eight characters with its quotes) leaves no section for the asked
    // app, so no build is given.
    other_app.replace(other_app.find("\"443030\""), 8, "\"440900\"");
    EXPECT_EQ(newest_build_of(other_app, "public"), std::nullopt) << "another app's answer";
    std::string no_number = answer;
    // The id must read as a whole number; one stray letter makes the result nullopt, not a partial
    // number.
    no_number.replace(no_number.find("20950001"), 8, "2095000x");
    EXPECT_EQ(newest_build_of(no_number, "public"), std::nullopt) << "a build id that is no number";
}

// The app's information begins on a line "443030" followed by its brace.
const std::string app_section = answer.substr(banner.size());

const std::string another_app =
    "\"440900\"\r\n{\r\n\t\"depots\"\r\n\t{\r\n\t\t\"branches\"\r\n\t\t{\r\n"
    "\t\t\t\"public\"\r\n\t\t\t{\r\n\t\t\t\t\"buildid\"\t\t\"111\"\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n}\r\n";

// What steamcmd prints of an update: no app information in it.
const std::string update_output =
    "[----] Downloading update (20,645 of 45,876 KB)...\r\n"
    " Update state (0x61) downloading, progress: 45.12 (1234 / 5678)\r\n"
    "ERROR! Failed to install app '443030' (No subscription)\r\n"
    "Success! App '443030' fully installed.\r\n";

// One answer text and the public build it should give, with nullopt where no build can be read.
struct answer_case {
    const char* what;
    std::string answer;
    std::optional<std::uint64_t> public_build;
};

// The app's section is found whatever comes before it: settings lines in key = value form, prose
// naming the id, or the quoted id followed by a string rather than a brace, which is passed over.
// Another app's section before or after does not hide it, while one alone gives nullopt.
TEST(ServerBuilds, TheAppsSectionWhateverLinesComeBeforeIt) {
    const answer_case cases[] = {
        {"steamcmd's settings echoed before the app",
         "\"@ShutdownOnFailedCommand\" = \"1\"\r\n\"@NoPromptForPassword\" = \"1\"\r\n" + answer, 20950001u},
        {"the app's id in prose just before it",
         "AppID : 443030, change number : 29384756/0, last change : Sat Dec 12 10:00:00 2026\r\n" + app_section,
         20950001u},
        {"the app's id quoted, with no section of its own", banner + "\"443030\" \"queued\"\r\n" + app_section,
         20950001u},
        {"another app's section first", banner + another_app + app_section, 20950001u},
        {"another app's section after", answer + another_app, 20950001u},
        {"another app's section alone", banner + another_app, std::nullopt},
        {"the settings, then an answer cut off",
         "\"@ShutdownOnFailedCommand\" = \"1\"\r\n" + answer.substr(0, answer.size() - 10), std::nullopt},
        {"an update's output", update_output, std::nullopt},
    };
    for (const answer_case& c : cases) EXPECT_EQ(newest_build_of(c.answer, "public"), c.public_build) << c.what;
}

struct manifest_case {
    const char* what;
    std::string manifest;
    std::optional<std::uint64_t> build;
    std::string branch;
};

// Every manifest built here holds build 20893543, so only the lines inside vary between rows.
std::string manifest_with(const std::string& inside) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"443030\"\n\t\"buildid\"\t\t\"20893543\"\n" + inside + "}\n";
}

// The branch comes from UserConfig's beta key before MountedConfig's, with keys matched in any
// case (betakey and BetaKey). An absent or empty beta key means public. Without a buildid there is
// no installed build at all.
TEST(ServerBuilds, TheInstalledBuildAndTheBranchItFollows) {
    const manifest_case cases[] = {
        {"no beta key: the default branch", manifest_with(""), 20893543u, "public"},
        {"the mounted branch", manifest_with("\t\"MountedConfig\"\n\t{\n\t\t\"BetaKey\"\t\t\"conan-exiles-legacy\"\n\t}\n"),
         20893543u, "conan-exiles-legacy"},
        {"the user's choice over what is mounted",
         manifest_with("\t\"UserConfig\"\n\t{\n\t\t\"betakey\"\t\t\"public\"\n\t}\n"
                       "\t\"MountedConfig\"\n\t{\n\t\t\"BetaKey\"\t\t\"conan-exiles-legacy\"\n\t}\n"),
         20893543u, "public"},
        {"an empty beta key", manifest_with("\t\"UserConfig\"\n\t{\n\t\t\"BetaKey\"\t\t\"\"\n\t}\n"), 20893543u, "public"},
        {"no build id", "\"AppState\"\n{\n\t\"appid\"\t\t\"443030\"\n}\n", std::nullopt, ""},
        {"no manifest", "", std::nullopt, ""},
    };
    for (const manifest_case& c : cases) {
        const std::optional<installed_build> installed = installed_build_of(c.manifest);
        // A missing result maps to nullopt, so rows that expect no build compare equal.
        EXPECT_EQ(installed ? std::optional(installed->build) : std::nullopt, c.build) << c.what;
        // The branch is checked only when a build was read, so rows without one leave it empty.
        if (installed) {
            EXPECT_EQ(installed->branch, c.branch) << c.what;
        }
    }
}

// The progress figure on an update-state line is taken as a whole number: 45.12 gives 45 and
// 100.00 gives 100. Lines without such a figure give nullopt, as does steamcmd's own bracketed
// percent.
TEST(ServerBuilds, ProgressAsAWholePercent) {
    EXPECT_EQ(update_progress_of(" Update state (0x61) downloading, progress: 45.12 (1234 / 5678)"), 45);
    EXPECT_EQ(update_progress_of("Update state (0x81) verifying update, progress: 100.00 (5678 / 5678)"), 100);
    EXPECT_EQ(update_progress_of("Update state (0x5) verifying install, progress: 0.00 (0 / 0)"), 0);
    EXPECT_EQ(update_progress_of("Success! App '443030' fully installed."), std::nullopt);
    EXPECT_EQ(update_progress_of("progress: x"), std::nullopt);
    EXPECT_EQ(update_progress_of("ERROR! Failed to install app '443030' (No subscription)"), std::nullopt);
    EXPECT_EQ(update_progress_of("[ 45%] Downloading update (20,645 of 45,876 KB)..."), std::nullopt)
        << "steamcmd updating itself is no progress of the server's";
}

}  // namespace
