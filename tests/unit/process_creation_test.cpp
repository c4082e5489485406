#include "watchdog/process_creation.h"

#include <gtest/gtest.h>

namespace {

// Every start, however it is made, runs at normal priority: a child inherits a
// below-normal class otherwise.
TEST(ProcessCreation, EveryStartIsAtNormalPriority) {
    using namespace creation_flag;
    struct start_case {
        const char* what;
        bool suspended, breakaway;
        std::uint32_t flags;
    };
    const start_case cases[] = {
        {"the start button, out of the task's job", false, true, normal_priority | breakaway_from_job},
        {"the start button, where the job allows no breakaway", false, false, normal_priority},
        {"a slot's restart, held until it is in its job", true, true, normal_priority | suspended | breakaway_from_job},
        {"a slot's restart, no breakaway", true, false, normal_priority | suspended},
    };
    for (const start_case& c : cases) EXPECT_EQ(creation_flags(c.suspended, c.breakaway), c.flags) << c.what;
}

}  // namespace
