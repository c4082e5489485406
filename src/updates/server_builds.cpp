/*
 * Reads Steam keyvalues text and steamcmd output into build numbers and a progress percentage.
 * installed_build_of reads the manifest's AppState section and newest_build_of reads the app
 * section of the app_info_print answer; both pass the buildid through build_of. Whenever a
 * section, a key or a digit is missing, the result is nothing.
 */
#include "updates/server_builds.h"

#include "updates/steam_keyvalues.h"

namespace {

// A build id: decimal digits alone.
std::optional<std::uint64_t> build_of(const keyvalues* entry) {
    // At most 19 digits keeps the value at or below 9999999999999999999, under the uint64 maximum,
    // so the loop cannot overflow.
    if (!entry || !entry->value || entry->value->empty() || entry->value->size() > 19) return std::nullopt;
    std::uint64_t build = 0;
    for (const char c : *entry->value) {
        if (c < '0' || c > '9') return std::nullopt;
        build = build * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return build;
}

}  // namespace

std::optional<installed_build> installed_build_of(std::string_view manifest) {
    const std::optional<keyvalues> state = read_section(manifest, "AppState");
    if (!state) return std::nullopt;
    const std::optional<std::uint64_t> build = build_of(state->find({"buildid"}));
    if (!build) return std::nullopt;
    installed_build installed{*build, "public"};
    // UserConfig is read second and so overwrites MountedConfig's branch; an empty BetaKey leaves
    // the branch unchanged.
    for (const std::string_view config : {"MountedConfig", "UserConfig"})  // the user's choice wins
        if (const keyvalues* key = state->find({config, "BetaKey"}); key && key->value && !key->value->empty())
            installed.branch = *key->value;
    return installed;
}

std::optional<std::uint64_t> newest_build_of(std::string_view answer, std::string_view branch) {
    const std::optional<keyvalues> app = read_section(answer, server_app_id);
    if (!app) return std::nullopt;
    return build_of(app->find({"depots", "branches", branch, "buildid"}));
}

std::optional<int> update_progress_of(std::string_view line) {
    constexpr std::string_view mark = "progress: ";
    const std::size_t at = line.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t digit = at + mark.size();
    int percent = 0;
    bool any = false;
    // Stops at the first non-digit: in "45.12" it stops at the dot, giving 45.
    for (; digit < line.size() && line[digit] >= '0' && line[digit] <= '9'; ++digit) {
        percent = percent * 10 + (line[digit] - '0');
        any = true;
        // Stopping above 100 rejects a figure such as "150" and keeps the int from growing.
        if (percent > 100) return std::nullopt;
    }
    if (!any) return std::nullopt;
    return percent;
}
