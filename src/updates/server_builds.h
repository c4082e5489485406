// What an update check reads: the build an install holds and the branch it
// follows, from its steamapps\appmanifest_443030.acf; the newest build of that
// branch, from steamcmd's "+app_info_print 443030" answer; and the progress steamcmd
// prints while it downloads. Functions of text: whatever cannot be read gives
// nothing, never a build that would start an update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The dedicated server's Steam app.
inline constexpr std::string_view server_app_id = "443030";

struct installed_build {
    std::uint64_t build = 0;
    std::string branch;  // "public" when the install follows the default branch
};

// AppState's buildid; the branch is UserConfig's BetaKey over MountedConfig's,
// none (or an empty one) meaning "public".
std::optional<installed_build> installed_build_of(std::string_view manifest);

// The app's depots → branches → the branch → buildid.
std::optional<std::uint64_t> newest_build_of(std::string_view answer, std::string_view branch);

// "Update state (0x61) downloading, progress: 45.12 (1234 / 5678)": 45, the whole
// percent rounded down; nothing for a line without a progress figure.
std::optional<int> update_progress_of(std::string_view line);
