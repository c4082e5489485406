/*
 * Tests the list of settings that deploys changed while the server was down, and undone_changes.
 * undone_changes compares that list with the texts loaded after the server's stop and gives back
 * the changes to write again. Also checks setting_name.
 */
#include "settings/deploy_undone.h"

#include <gtest/gtest.h>

namespace {

// The map row fed by a control, or settings_map.size() when no row is.
std::size_t row_of(control source) {
    for (std::size_t row = 0; row < settings_map.size(); ++row)
        if (settings_map[row].source == source) return row;
    return settings_map.size();
}

const std::size_t name = row_of(control::服务器名称输入框), limit = row_of(control::人数上限下拉框),
                  port = row_of(control::服务器端口);

// The texts as the load shows them, the rows not named empty.
std::vector<std::string> texts(std::initializer_list<std::pair<std::size_t, std::string>> rows) {
    std::vector<std::string> all(settings_map.size());
    for (const auto& [row, text] : rows) all[row] = text;
    return all;
}

struct undone_case {
    const char* what;
    std::vector<std::string> now;
    std::vector<std::size_t> undone;
};

TEST(DeployUndone, WhatTheServersStopUndidIsWrittenAgainAndAChangeInGameStands) {
    std::vector<deployed_change> pending;
    // A change for a row already pending keeps that row's first before and takes the newer
    // deployed value; other rows are appended, so three changes remain.
    add_deployed(pending, std::vector<deployed_change>{{name, "Old", "New"}, {limit, "40", "70"}});
    // A second deploy before the server starts: the name again, and the port.
    add_deployed(pending, std::vector<deployed_change>{{name, "New", "Newer"}, {port, "7777", "7779"}});
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].before, "Old") << "a setting deployed twice keeps the value from before the first";
    EXPECT_EQ(pending[0].deployed, "Newer");

    // A change is undone only when its row now shows the value from before the first deploy. The
    // deployed value, a value set in game, or the first deploy's value all stand. Results keep the
    // pending list's order.
    const undone_case cases[] = {
        {"all as deployed: nothing to write", texts({{name, "Newer"}, {limit, "70"}, {port, "7779"}}), {}},
        {"the stop wrote the old values back", texts({{name, "Old"}, {limit, "40"}, {port, "7777"}}), {name, limit, port}},
        {"a value changed in game meanwhile stands", texts({{name, "Old"}, {limit, "60"}, {port, "7779"}}), {name}},
        {"the first deploy's value is no value from before", texts({{name, "New"}, {limit, "70"}, {port, "7777"}}),
         {port}},
    };
    for (const undone_case& c : cases) {
        std::vector<std::size_t> rows;
        for (const deployed_change& change : undone_changes(pending, c.now)) rows.push_back(change.row);
        EXPECT_EQ(rows, c.undone) << c.what;
    }
}

TEST(DeployUndone, SettingsAreNamedAsTheirLabels) {
    EXPECT_EQ(setting_name(settings_map[name]), "服务器名称");
    EXPECT_EQ(setting_name(settings_map[limit]), "服务器人数上限");
}

}  // namespace
