/*
 * Name logic of a world backup, with no disk access: the dated folder name and its test, the
 * .partial form of an unfinished copy, the backups folder for a -userdir=, the world's files among
 * a Saved listing, and which old backups to prune; pruning only ever picks names that pass
 * is_backup_folder_name.
 */
#include "restarts/world_backup.h"

#include <algorithm>
#include <cwchar>

#include "base/ascii_case.h"

namespace {

// ASCII case-insensitive suffix test; a name shorter than the ending never matches.
bool ends_with_folded(std::wstring_view name, std::wstring_view end) {
    if (name.size() < end.size()) return false;
    return std::ranges::equal(name.substr(name.size() - end.size()), end,
                              [](wchar_t a, wchar_t b) { return ascii_lower(a) == ascii_lower(b); });
}

constexpr std::wstring_view companions[] = {L"-wal", L"-shm", L"-journal"};

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring_view without_closing_separators(std::wstring_view folder) {
    while (!folder.empty() && is_separator(folder.back())) folder.remove_suffix(1);
    return folder;
}

// A -userdir= that can name its backups folder as it stands: one folder's name,
// and none that a whole folder's name can be (those start "_" or "X_").
bool is_plain_name(std::wstring_view name) {
    // Only the first two characters are checked for "_", so "a_b" and "_x" fail while "ab_c" stays
    // plain.
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring_view::npos && name != L"." &&
           name != L".." && name.substr(0, 2).find(L'_') == std::wstring_view::npos;
}

// A whole folder as one folder's name: each run of ":" and separators one "_".
std::wstring one_name(std::wstring_view folder) {
    std::wstring name;
    bool after_separator = false;
    for (const wchar_t c : without_closing_separators(folder)) {
        const bool separates = is_separator(c) || c == L':';
        if (!separates) name += c;
        else if (!after_separator) name += L'_';
        after_separator = separates;
    }
    return name;
}

}  // namespace

std::wstring backup_folder_name(const date_time& planned) {
    wchar_t name[32];
    std::swprintf(name, 32, L"%04d-%02d-%02d_%02d%02d", planned.year, planned.month, planned.day, planned.hour,
                  planned.minute);
    return name;
}

bool is_backup_folder_name(std::wstring_view name) {
    constexpr std::wstring_view form = L"0000-00-00_0000";
    if (name.size() != form.size()) return false;
    // A '0' in the form accepts any digit; every other position must match exactly.
    for (std::size_t i = 0; i < form.size(); ++i)
        if (form[i] == L'0' ? (name[i] < L'0' || name[i] > L'9') : name[i] != form[i]) return false;
    return true;
}

bool is_partial_backup_name(std::wstring_view name) {
    constexpr std::wstring_view partial = L".partial";
    return name.ends_with(partial) && is_backup_folder_name(name.substr(0, name.size() - partial.size()));
}

std::wstring world_backups_folder(std::wstring_view user_dir, std::wstring_view user_dir_folder) {
    if (user_dir.empty()) return std::wstring(backups_folder);
    const std::wstring_view plain = without_closing_separators(user_dir);
    // Closing separators are dropped first, so "PvP\" names the folder PvP.
    const std::wstring name = is_plain_name(plain) ? std::wstring(plain) : one_name(user_dir_folder);
    return std::wstring(backups_folder) + L"\\" + name;
}

std::vector<std::wstring> world_files(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> world;
    for (const std::wstring& name : names) {
        if (!ends_with_folded(name, L".db") || starts_with_folded(name, L"game_backup_")) continue;
        world.push_back(name);
        for (const std::wstring_view companion : companions) {
            const std::wstring with = name + std::wstring(companion);
            const auto found = std::ranges::find_if(names, [&](const std::wstring& other) {
                // Same length plus a prefix match makes a whole-name match, and the listing's own
                // spelling is the one kept.
                return other.size() == with.size() && starts_with_folded(other, with);
            });
            if (found != names.end()) world.push_back(*found);
        }
    }
    return world;
}

std::vector<std::wstring> backups_to_remove(std::vector<std::wstring> names, std::size_t keep,
                                            std::wstring_view just_made) {
    // The just-made folder and any foreign or .partial name drop out here, so none of them is ever
    // returned.
    std::erase_if(names, [&](const std::wstring& name) { return name == just_made || !is_backup_folder_name(name); });
    std::ranges::sort(names);
    // keep counts the just-made folder, and 0 acts as 1. Fixed-width digits sort oldest first:
    // with keep 3 and five others, others_kept is 2 and the first three names are returned.
    const std::size_t others_kept = std::max<std::size_t>(keep, 1) - 1;
    if (names.size() <= others_kept) return {};
    names.resize(names.size() - others_kept);
    return names;
}
