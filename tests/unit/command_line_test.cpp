/*
 * Checks parse_command_line against a table of argument lists, each either accepted into
 * start_choices or refused by naming one argument. The one test walks the table. For a refused
 * case it asserts the returned variant holds that argument's text. For an accepted case it
 * compares every slot of the parsed table with the case's slot requests and restart times, then
 * each line-wide optional. An option the case leaves empty must therefore be absent from the
 * result too. SCOPED_TRACE tags each failure with the case's what text.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One argument list and what parsing it must give. Rows fill these fields by position, so a row
// that sets only a late field, such as crash_loop, writes an empty {} for each field before it.
// The fields from restarts on default to empty so most rows can stop after unusable.
struct parse_case {
    const char* what;
    std::vector<std::wstring> arguments;
    // The index is N less one: /watch1 fills index 0 and /Watch4 index 3.
    std::vector<std::pair<std::size_t, slot_choice>> slots;  // slot index, request
    std::optional<std::wstring> log_file;
    std::optional<std::wstring> unusable;  // the argument named, when the line cannot be used
    // Times are minutes after midnight in ascending order, whatever order the switch gave them in:
    // "16:00,4:00" is {240, 960}.
    std::vector<std::pair<std::size_t, std::vector<daily_time>>> restarts = {};  // slot index, times
    std::optional<int> backups = {};
    std::optional<int> stop_grace = {};
    std::optional<std::wstring> steamcmd = {};
    std::optional<int> update_check = {}, update_lead = {};
    std::optional<int> crash_loop = {};
    std::optional<int> hang_check = {};
};

// Switches start with / or -, in any letter case and any order, and slots run 1 to 4. The first
// unusable argument, left to right, is named: a repeated switch, or one missing its word, by
// itself as typed; a bad value by the whole value. Restart times must be distinct 24-hour times at
// least 16 minutes apart, across midnight too: 23:52 and 00:08 pass, 23:55 and 00:05 do not.
// Refused counts include backups 0 and 100, stop grace 0 and 3601, checks 9 and 1441, lead 61,
// crash-loop 1 and 21, and hang checks 1 and 61.
const parse_case parse_cases[] = {
    {"nothing", {}, {}, {}, {}},
    {"one slot", {L"/watch1", L"srv.exe", L"60"}, {{0, {L"srv.exe", L"60"}}}, {}, {}},
    {"every switch, in any order, any letter case and either mark",
     {L"-LOG", L"C:\\logs\\watch log.txt", L"/Watch4", L"b c.exe", L"0.5", L"-watch2", L"a.exe", L"10"},
     {{1, {L"a.exe", L"10"}}, {3, {L"b c.exe", L"0.5"}}},
     L"C:\\logs\\watch log.txt", {}},
    {"values are taken as they stand, refused later as a press would refuse them",
     {L"/watch3", L"", L"-10"}, {{2, {L"", L"-10"}}}, {}, {}},
    {"a slot outside the table", {L"/watch5", L"x", L"10"}, {}, {}, L"/watch5"},
    {"slot zero", {L"/watch0", L"x", L"10"}, {}, {}, L"/watch0"},
    {"an unknown switch", {L"/watch1", L"x", L"10", L"/verbose"}, {}, {}, L"/verbose"},
    {"a bare word", {L"srv.exe"}, {}, {}, L"srv.exe"},
    {"a switch without its word", {L"/"}, {}, {}, L"/"},
    {"a missing SECONDS", {L"/watch1", L"x"}, {}, {}, L"/watch1"},
    {"a switch where SECONDS should be", {L"/Watch1", L"x", L"/log", L"f.txt"}, {}, {}, L"/Watch1"},
    {"a slot twice", {L"/watch2", L"a", L"1", L"-WATCH2", L"b", L"2"}, {}, {}, L"-WATCH2"},
    {"/log without FILE", {L"/watch1", L"x", L"10", L"/log"}, {}, {}, L"/log"},
    {"/log twice", {L"/log", L"a.txt", L"/log", L"b.txt"}, {}, {}, L"/log"},
    {"the first that cannot be used", {L"/watch9", L"x", L"1", L"/bad"}, {}, {}, L"/watch9"},
    {"planned restarts, sorted, and backups",
     {L"/Restart2", L"16:00,4:00", L"/watch2", L"a.exe", L"10", L"-BACKUPS", L"7"},
     {{1, {L"a.exe", L"10"}}}, {}, {}, {{1, {240, 960}}}, 7},
    {"a time that is no 24-hour time", {L"/watch1", L"x", L"1", L"/restart1", L"24:00"}, {}, {}, L"24:00"},
    {"one bad time among good ones", {L"/watch1", L"x", L"1", L"/restart1", L"04:00,4pm"}, {}, {}, L"04:00,4pm"},
    {"the same time twice", {L"/watch1", L"x", L"1", L"/restart1", L"04:00,4:00"}, {}, {}, L"04:00,4:00"},
    {"a restart switch twice", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/RESTART1", L"05:00"}, {}, {},
     L"/RESTART1"},
    {"a restart without its slot's watch", {L"/watch1", L"x", L"1", L"/restart2", L"04:00"}, {}, {}, L"/restart2"},
    {"a restart without its times", {L"/watch1", L"x", L"1", L"/restart1"}, {}, {}, L"/restart1"},
    {"a restart outside the table", {L"/restart5", L"04:00"}, {}, {}, L"/restart5"},
    {"backups without a restart", {L"/watch1", L"x", L"1", L"/backups", L"3"}, {}, {}, L"/backups"},
    {"backups twice", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/backups", L"3", L"/backups", L"4"}, {}, {},
     L"/backups"},
    {"a backup count of 0", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/backups", L"0"}, {}, {}, L"0"},
    {"a backup count of 100", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/backups", L"100"}, {}, {}, L"100"},
    {"a backup count that is no number", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/backups", L"3x"}, {}, {},
     L"3x"},
    {"restarts 16 minutes apart, across midnight too", {L"/watch1", L"x", L"1", L"/restart1", L"23:52,00:08,04:00"},
     {{0, {L"x", L"1"}}}, {}, {}, {{0, {8, 240, 1432}}}},
    {"restarts 15 minutes apart", {L"/watch1", L"x", L"1", L"/restart1", L"04:00,04:15"}, {}, {}, L"04:00,04:15"},
    {"restarts 10 minutes apart across midnight", {L"/watch1", L"x", L"1", L"/restart1", L"23:55,00:05"}, {}, {},
     L"23:55,00:05"},
    {"a stop grace", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"-STOPGRACE", L"3600"}, {{0, {L"x", L"1"}}}, {},
     {}, {{0, {240}}}, {}, 3600},
    {"a stop grace of 0", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/stopgrace", L"0"}, {}, {}, L"0"},
    {"a stop grace past an hour", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/stopgrace", L"3601"}, {}, {},
     L"3601"},
    {"a stop grace twice", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/stopgrace", L"5", L"/stopgrace", L"6"},
     {}, {}, L"/stopgrace"},
    {"a stop grace without a restart", {L"/watch1", L"x", L"1", L"/StopGrace", L"5"}, {}, {}, L"/StopGrace"},
    {"update checks, with backups and a grace for their restarts",
     {L"/watch1", L"x", L"1", L"/SteamCMD", L"C:\\steamcmd\\steamcmd.exe", L"/updatecheck", L"1440", L"/updatelead", L"60",
      L"/backups", L"3", L"/stopgrace", L"60"},
     {{0, {L"x", L"1"}}}, {}, {}, {}, 3, 60, L"C:\\steamcmd\\steamcmd.exe", 1440, 60},
    {"steamcmd alone: planned restarts update", {L"/watch1", L"x", L"1", L"/restart1", L"04:00", L"/steamcmd", L"s.exe"},
     {{0, {L"x", L"1"}}}, {}, {}, {{0, {240}}}, {}, {}, L"s.exe"},
    {"checks more often than every 10 minutes",
     {L"/watch1", L"x", L"1", L"/steamcmd", L"s.exe", L"/updatecheck", L"9"}, {}, {}, L"9"},
    {"checks less often than once a day",
     {L"/watch1", L"x", L"1", L"/steamcmd", L"s.exe", L"/updatecheck", L"1441"}, {}, {}, L"1441"},
    {"checks without steamcmd", {L"/watch1", L"x", L"1", L"/UpdateCheck", L"60"}, {}, {}, L"/UpdateCheck"},
    {"checks without a slot", {L"/steamcmd", L"s.exe", L"/updatecheck", L"60"}, {}, {}, L"/updatecheck"},
    {"a lead without checks", {L"/watch1", L"x", L"1", L"/steamcmd", L"s.exe", L"-updatelead", L"5"}, {}, {},
     L"-updatelead"},
    {"a lead past an hour",
     {L"/watch1", L"x", L"1", L"/steamcmd", L"s.exe", L"/updatecheck", L"60", L"/updatelead", L"61"}, {}, {}, L"61"},
    {"steamcmd without its path", {L"/watch1", L"x", L"1", L"/steamcmd"}, {}, {}, L"/steamcmd"},
    {"steamcmd twice", {L"/steamcmd", L"a.exe", L"/steamcmd", L"b.exe"}, {}, {}, L"/steamcmd"},
    {"a crash-loop count, without any /watchN (for the buttons' slots)", {L"/CrashLoop", L"20"}, {}, {}, {}, {}, {}, {},
     {}, {}, {}, 20},
    {"a crash-loop count of 1", {L"/crashloop", L"1"}, {}, {}, L"1"},
    {"a crash-loop count past 20", {L"/watch1", L"x", L"1", L"/crashloop", L"21"}, {}, {}, L"21"},
    {"hang checks, without any /watchN", {L"-HangCheck", L"2"}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 2},
    {"hang checks every minute", {L"/hangcheck", L"1"}, {}, {}, L"1"},
    {"hang checks past an hour", {L"/hangcheck", L"61"}, {}, {}, L"61"},
};

// In the rows, /restartN needs its own /watchN, before or after it. /backups and /stopgrace are
// refused beside a watch alone, yet taken beside a restart or update checks. /updatecheck needs
// /steamcmd and a slot, and /updatelead needs /updatecheck. /crashloop and /hangcheck are taken
// with no /watchN at all.
TEST(CommandLine, ParsesTheSwitchesOrNamesTheFirstArgumentThatCannotBeUsed) {
    for (const parse_case& c : parse_cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_command_line(c.arguments);
        if (c.unusable) {
            // ASSERT rather than EXPECT, since std::get on the other alternative would throw.
            ASSERT_TRUE(std::holds_alternative<std::wstring>(parsed));
            // The argument comes back exactly as typed, letter case included, as -WATCH2 shows.
            EXPECT_EQ(std::get<std::wstring>(parsed), *c.unusable);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<start_choices>(parsed)) << "refused";
        const start_choices& line = std::get<start_choices>(parsed);
        // Every slot of the parsed table is checked, so a slot no row requests must come back
        // empty.
        for (std::size_t slot = 0; slot < line.slots.size(); ++slot) {
            std::optional<slot_choice> expected;
            // A case lists each index at most once; a later pair would override an earlier one.
            for (const auto& [index, request] : c.slots)
                if (index == slot) expected = request;
            EXPECT_EQ(line.slots[slot].has_value(), expected.has_value()) << "slot " << slot;
            if (line.slots[slot] && expected) {
                EXPECT_EQ(line.slots[slot]->name, expected->name);
                EXPECT_EQ(line.slots[slot]->seconds, expected->seconds);
                // A slot filled from /watchN must have its watch flag set.
                EXPECT_TRUE(line.slots[slot]->watch);
                // Times default to none, so a requested slot without /restartN must carry an empty
                // list.
                std::vector<daily_time> times;
                for (const auto& [index, restart_times] : c.restarts)
                    if (index == slot) times = restart_times;
                EXPECT_EQ(line.slots[slot]->restart_times, times);
            }
        }
        // Whole optionals are compared, so a value present where the case has none fails just as a
        // wrong value does.
        EXPECT_EQ(line.log_file, c.log_file);
        EXPECT_EQ(line.backups, c.backups);
        EXPECT_EQ(line.stop_grace, c.stop_grace);
        EXPECT_EQ(line.steamcmd, c.steamcmd);
        EXPECT_EQ(line.update_check, c.update_check);
        EXPECT_EQ(line.update_lead, c.update_lead);
        EXPECT_EQ(line.crash_loop, c.crash_loop);
        EXPECT_EQ(line.hang_check, c.hang_check);
    }
}

}  // namespace
