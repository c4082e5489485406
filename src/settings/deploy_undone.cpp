/*
 * Holds the changes deployed while the server ran, one per row, and finds those that the server
 * reverted.
 */
#include "settings/deploy_undone.h"

#include <algorithm>

void add_deployed(std::vector<deployed_change>& pending, std::span<const deployed_change> changes) {
    for (const deployed_change& change : changes) {
        const auto known = std::ranges::find(pending, change.row, &deployed_change::row);
        if (known == pending.end())
            pending.push_back(change);
        else
            known->deployed = change.deployed;
    }
}

std::vector<deployed_change> undone_changes(std::span<const deployed_change> pending,
                                            std::span<const std::string> now_texts) {
    std::vector<deployed_change> undone;
    for (const deployed_change& change : pending)
        if (now_texts[change.row] == change.before && change.before != change.deployed) undone.push_back(change);
    return undone;
}

std::string_view setting_name(const setting& row) {
    constexpr std::string_view colon = "：";
    std::string_view label = layout_of(row.label).text;
    if (label.ends_with(colon)) label.remove_suffix(colon.size());
    return label;
}
