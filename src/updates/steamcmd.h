// steamcmd run on a worker thread, without a window, its output read through a
// pipe: the window never waits for it. A run has ended when every process it
// started has: steamcmd that updates itself starts itself again and goes on. One
// run at a time is the caller's rule.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/background_work.h"
#include "settings/settings_kept.h"
#include "updates/update_plan.h"

// A check: steamcmd's cached app information removed, steamcmd asked for the
// newest builds (ended when it still runs after 5 minutes), and each install's
// manifest read once it has answered.
struct build_check_outcome {
    steamcmd_run run;
    std::vector<std::wstring> installs;                 // the installs asked about
    std::vector<std::optional<std::string>> manifests;  // in their order; nothing where unreadable
};

using build_check_work = background_work<build_check_outcome>;

std::shared_ptr<build_check_work> start_build_check(const std::wstring& steamcmd, std::vector<std::wstring> installs);

// An update of one install (its folder, whole) to its branch's newest build;
// ended after 60 minutes without output. The manifest is read once steamcmd's
// process has ended. The settings of the install's servers, by their -userdir=
// values, are read before steamcmd runs, and those the update changed are written
// back after it, whatever its outcome (see settings_kept.h): before the outcome
// is there, so before any of those servers starts again.
struct app_update_outcome {
    steamcmd_run run;
    std::optional<std::string> manifest;
    kept_settings kept;
};

struct app_update_work {
    std::shared_ptr<std::atomic<int>> progress;  // the latest figure steamcmd printed; -1 before any
    std::shared_ptr<background_work<app_update_outcome>> done;
};

app_update_work start_app_update(const std::wstring& steamcmd, const std::wstring& install, const std::string& branch,
                                 std::vector<std::string> user_dirs);
