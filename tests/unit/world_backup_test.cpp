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

struct backups_folder_case {
    const char* what;
    std::wstring_view user_dir, user_dir_folder, folder;
};

// user_dir_folder as the caller resolves it, for a server in C:\Srv.
const backups_folder_case backups_folder_cases[] = {
    {"no -userdir=: ConanDeployBackups itself", L"", L"C:\\Srv\\ConanSandbox", L"ConanDeployBackups"},
    {"a plain name stays as it is", L"PvP", L"C:\\Srv\\ConanSandbox\\PvP", L"ConanDeployBackups\\PvP"},
    {"a plain name's closing separators, either kind", L"PvP\\/", L"C:\\Srv\\ConanSandbox\\PvP",
     L"ConanDeployBackups\\PvP"},
    {"a plain name with _ further on", L"PvP_2", L"C:\\Srv\\ConanSandbox\\PvP_2", L"ConanDeployBackups\\PvP_2"},
    {"an absolute one: its whole folder", L"D:\\W\\PvP", L"D:\\W\\PvP", L"ConanDeployBackups\\D_W_PvP"},
    {"the same last part on another drive is another world", L"E:\\X\\PvP", L"E:\\X\\PvP",
     L"ConanDeployBackups\\E_X_PvP"},
    {"closing separators of the whole folder, either kind", L"D:/W/PvP/", L"D:/W/PvP/", L"ConanDeployBackups\\D_W_PvP"},
    {"a shared folder", L"\\\\nas\\worlds\\PvP", L"\\\\nas\\worlds\\PvP", L"ConanDeployBackups\\_nas_worlds_PvP"},
    {"a drive without a separator", L"D:PvP", L"D:\\Cur\\PvP", L"ConanDeployBackups\\D_Cur_PvP"},
    {"a relative path below ConanSandbox", L"Worlds\\PvP", L"C:\\Srv\\ConanSandbox\\Worlds\\PvP",
     L"ConanDeployBackups\\C_Srv_ConanSandbox_Worlds_PvP"},
    {".. never leaves ConanDeployBackups", L"..", L"C:\\Srv", L"ConanDeployBackups\\C_Srv"},
    {". is ConanSandbox itself, not the world without -userdir=", L".", L"C:\\Srv\\ConanSandbox",
     L"ConanDeployBackups\\C_Srv_ConanSandbox"},
    {"a plain name shaped like a drive's folder is no other world's", L"D_W_PvP",
     L"C:\\Srv\\ConanSandbox\\D_W_PvP", L"ConanDeployBackups\\C_Srv_ConanSandbox_D_W_PvP"},
    {"a plain name shaped like a shared folder's is no other world's", L"_nas_PvP",
     L"C:\\Srv\\ConanSandbox\\_nas_PvP", L"ConanDeployBackups\\C_Srv_ConanSandbox__nas_PvP"},
    {"a _ of the path's own stays beside a separator's", L"D:\\W_\\PvP", L"D:\\W_\\PvP",
     L"ConanDeployBackups\\D_W__PvP"},
    {"letter case as given", L"D:\\w\\pVp", L"D:\\w\\pVp", L"ConanDeployBackups\\D_w_pVp"},
};

TEST(WorldBackup, EachWorldBacksUpIntoAFolderOfItsOwn) {
    for (const backups_folder_case& c : backups_folder_cases)
        EXPECT_EQ(world_backups_folder(c.user_dir, c.user_dir_folder), std::wstring(c.folder)) << c.what;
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

struct pruning_case {
    const char* what;
    names in_folder;
    std::size_t keep;
    std::wstring_view just_made;
    names removed;
};

const names usual{L"2026-01-03_0400", L"keep me", L"2026-01-01_0400", L"2026-01-02_1600", L"2026-01-02_0400.partial"};

const pruning_case pruning_cases[] = {
    {"the oldest go", usual, 2, L"2026-01-03_0400", {L"2026-01-01_0400"}},
    {"keep 1: only the one just made stays", usual, 1, L"2026-01-03_0400", {L"2026-01-01_0400", L"2026-01-02_1600"}},
    {"as many as kept: none go", usual, 3, L"2026-01-03_0400", {}},
    {"keep 1, a clock set back: the newer name goes, not the one just made",
     {L"2026-03-10_0400", L"2026-03-09_0400"}, 1, L"2026-03-09_0400", {L"2026-03-10_0400"}},
    {"keep 1 with only the one just made", {L"2026-03-09_0400"}, 1, L"2026-03-09_0400", {}},
    {"keep 3 with older and newer names: the one just made and the two newest others",
     {L"2026-03-12_0400", L"2026-03-08_0400", L"2026-03-09_0400", L"2026-03-10_0400", L"2026-03-11_0400"}, 3,
     L"2026-03-09_0400", {L"2026-03-08_0400", L"2026-03-10_0400"}},
    {"names that are not backups are never touched",
     {L"ConanDeploy.log", L"2026-03-07_0400 copy", L"2026-3-07_0400", L"2026-03-08_0400", L"2026-03-09_0400"}, 1,
     L"2026-03-09_0400", {L"2026-03-08_0400"}},
    {"a .partial neither counts nor goes", {L"2026-03-10_0400.partial", L"2026-03-08_0400", L"2026-03-09_0400"}, 2,
     L"2026-03-09_0400", {}},
};

TEST(WorldBackup, TheBackupJustMadeAndTheNewestOthersAreKeptAndNothingElseIsTouched) {
    for (const pruning_case& c : pruning_cases)
        EXPECT_EQ(backups_to_remove(c.in_folder, c.keep, c.just_made), c.removed) << c.what;
}

}  // namespace
