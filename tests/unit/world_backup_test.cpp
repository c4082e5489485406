#include "restarts/world_backup.h"

#include <gtest/gtest.h>

namespace {

using names = std::vector<std::wstring>;

TEST(WorldBackup, FolderNamesAreThePlannedMinute) {
    EXPECT_EQ(backup_folder_name({2026, 1, 2, 4, 5, 59}), L"2026-01-02_0405");
    for (const auto& [name, is_backup] : std::initializer_list<std::pair<std::wstring, bool>>{
             {L"2026-01-02_0405", true}, {L"2026-01-02_0405.partial", false}, {L"2026-01-02 0405", false},
             {L"2026-1-02_0405", false}, {L"keep me", false}, {L"", false}})
        EXPECT_EQ(is_backup_folder_name(name), is_backup) << testing::PrintToString(name);
    for (const auto& [name, is_partial] : std::initializer_list<std::pair<std::wstring, bool>>{
             {L"2026-01-02_0405.partial", true}, {L"2026-01-02_0405", false}, {L"keep me.partial", false},
             {L"2026-01-02_0405.partial.partial", false}})
        EXPECT_EQ(is_partial_backup_name(name), is_partial) << testing::PrintToString(name);
}

TEST(WorldBackup, EachWorldBacksUpIntoAFolderOfItsOwn) {
    EXPECT_EQ(world_backups_folder(L""), L"ConanDeployBackups");
    EXPECT_EQ(world_backups_folder(L"Two"), L"ConanDeployBackups\\Two");
    EXPECT_EQ(world_backups_folder(L"D:\\Data\\Three\\"), L"ConanDeployBackups\\Three");
    EXPECT_EQ(world_backups_folder(L"/Four"), L"ConanDeployBackups\\Four");
}

struct world_case {
    const char* what;
    names in_folder, world;
};

const world_case world_cases[] = {
    {"the databases and their companions",
     {L"game.db", L"game.db-wal", L"game.db-shm", L"spawns.db", L"spawns.db-journal"},
     {L"game.db", L"game.db-wal", L"game.db-shm", L"spawns.db", L"spawns.db-journal"}},
    {"not the game's own backups",
     {L"game_backup_1.db", L"GAME_BACKUP_2.db", L"game.db"}, {L"game.db"}},
    {"nothing but databases", {L"notes.txt", L"game.dbx", L"Logs", L"game.db.bak", L"game.db"}, {L"game.db"}},
    {"letter case as the file system keeps it", {L"Game.DB", L"Game.DB-WAL"}, {L"Game.DB", L"Game.DB-WAL"}},
    {"a companion without its database is no world", {L"game.db-wal"}, {}},
};

TEST(WorldBackup, TheWorldIsTheDatabasesWithTheirCompanions) {
    for (const world_case& c : world_cases) EXPECT_EQ(world_files(c.in_folder), c.world) << c.what;
}

TEST(WorldBackup, OnlyTheNewestBackupsAreKeptAndNothingElseIsTouched) {
    const names folders{L"2026-01-03_0400", L"keep me", L"2026-01-01_0400", L"2026-01-02_1600", L"2026-01-02_0400.partial"};
    EXPECT_EQ(backups_to_remove(folders, 2), (names{L"2026-01-01_0400"}));
    EXPECT_EQ(backups_to_remove(folders, 1), (names{L"2026-01-01_0400", L"2026-01-02_1600"}));
    EXPECT_EQ(backups_to_remove(folders, 3), names{});
}

}  // namespace
