/*
 * Checks how the tool's settings file is read and how it combines with the command line.
 * read_settings_file turns text into either start_choices or a settings_file_refusal that gives
 * one line, its text and a reason. summary flattens start_choices into one comparable line by
 * walking option_table's member pointers and then the slots. settings_file_text turns file bytes
 * of several encodings into text before reading, and merged lays command-line choices over the
 * file's. first_unmet_need then reports the earliest choice whose needs are not met, by its file
 * line or 0 for the command line.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "sample_settings_file.h"

namespace {

// The choices in one line of text, in a fixed order: "hangcheck=5 slot2=srv.exe,30,240,watch".
std::wstring summary(const start_choices& c) {
    // Parts are joined by single blanks, and a blank is added only once text is non-empty, so a
    // set with nothing chosen summarizes to an empty string, as the empty-file case expects.
    std::wstring text;
    const auto add = [&](const std::wstring& part) { text += (text.empty() ? L"" : L" ") + part; };
    // Each option_table row carries a member pointer to a number or to a text choice; a null
    // pointer is skipped and an unset choice adds nothing, so only given choices appear, in table
    // order.
    for (const option_row& row : option_table) {
        // The expected summaries show the key in lower case, so HANGCHECK = 5 in the file comes
        // out as hangcheck=5.
        if (row.number && c.*row.number) add(choice_word(row.key) + L"=" + std::to_wstring(*(c.*row.number)));
        if (row.text && c.*row.text) add(choice_word(row.key) + L"=" + *(c.*row.text));
    }
    // Slots are held by index from 0 and named from 1, so slots[1] prints as slot2; an empty slot
    // is left out.
    for (std::size_t slot = 0; slot < c.slots.size(); ++slot) {
        if (!c.slots[slot]) continue;
        std::wstring times;
        // Restart times are joined with |. The read cases expect minutes after midnight in rising
        // order, so Restart=16:00,4:00 summarizes as 240|960 (4×60, 16×60).
        for (const daily_time t : c.slots[slot]->restart_times) times += (times.empty() ? L"" : L"|") + std::to_wstring(t);
        // seconds is text and is appended as it stands, so 0.5 stays 0.5; a missing interval or
        // time list leaves an empty field, as in slot1=a.exe,, and ,watch is added only when the
        // slot watches.
        add(L"slot" + std::to_wstring(slot + 1) + L"=" + c.slots[slot]->name + L"," + c.slots[slot]->seconds + L"," +
            times + (c.slots[slot]->watch ? L",watch" : L""));
    }
    return text;
}

// One input to read_settings_file and what it must yield: a summary when refused_line is 0,
// otherwise the refusal's 1-based line number, its text and its reason.
struct read_case {
    const char* what;
    std::wstring text;
    std::wstring choices = {};  // the summary, when the file can be used
    int refused_line = 0;       // else the line refused,
    std::wstring refused_text = {};
    std::string reason = {};    // and why
};

const read_case read_cases[] = {
    {"sections, remarks, blanks and letter case",
     L"; made by hand\r\n[conandeploy]\r\n  HANGCHECK = 5  \r\n\r\n# slot two\r\n[ SLOT2 ]\r\nprocess=srv.exe\r\n"
     L"Interval=0.5\r\nRestart=16:00,4:00\r\nwatch=YES\r\n",
     L"hangcheck=5 slot2=srv.exe,0.5,240|960,watch"},
    {"lines ended by LF alone; no end at the last", L"[Slot1]\nProcess=a.exe\nWatch=no", L"slot1=a.exe,,"},
    {"a value in quotes, with blanks; Chinese in a path",
     L"[ConanDeploy]\r\nLog=\"D:\\日志\\watch log.txt\"\r\nSteamCmd = C:\\steam cmd\\steamcmd.exe\r\n",
     L"log=D:\\日志\\watch log.txt steamcmd=C:\\steam cmd\\steamcmd.exe"},
    {"a full-width blank around a value", L"[Slot3]\r\nProcess=\x3000服务端.exe\x3000\r\n", L"slot3=服务端.exe,,"},
    {"an empty file", L"", L""},
    {"blanks after the commas of the times", L"[Slot1]\r\nProcess=a\r\nRestart=4:00, 16:00\r\n", L"slot1=a,,240|960"},
    {"full-width digits, colon and comma from a Chinese input method",
     L"[ConanDeploy]\r\nHangCheck=\xFF15\r\n[Slot1]\r\nProcess=a\r\nInterval=\xFF13\xFF10\r\n"
     L"Restart=\xFF14\xFF1A\xFF10\xFF10\xFF0C" L"16:00\r\nWatch=\xFF59\xFF45\xFF53\r\n",
     L"hangcheck=5 slot1=a,30,240|960,watch"},
    {"a remark after a section's header", L"[Slot1] ; \x4E3B\x670D\r\nProcess=a\r\n", L"slot1=a,,"},
    {"text after a section's header", L"[Slot1] main\r\n", {}, 1, L"[Slot1] main", "(]之后只能写说明)"},
    {"a quote not closed", L"[ConanDeploy]\r\nLog=\"D:\\a b.txt\r\n", {}, 2, L"Log=\"D:\\a b.txt", "(引号不成对)"},
    {"an interval with a unit", L"[Slot1]\r\nInterval=5m\r\n", {}, 2, L"Interval=5m", "(大于0的秒数)"},
    {"a webhook and the events it is sent",
     L"[ConanDeploy]\r\nWebhook=https://discord.com/api/webhooks/1/TOKEN\r\nWebhookEvents=crash, Update\r\n",
     L"webhook=https://discord.com/api/webhooks/1/TOKEN webhookevents=crash, Update"},
    {"a full-width slash in the URL", L"[ConanDeploy]\r\nWebhook=https://discord.com／api\r\n", {}, 2,
     L"Webhook=https://discord.com／api", "(须为以https://或http://开头的网址)"},
    {"an event that is none", L"[ConanDeploy]\r\nWebhookEvents=crash,reboot\r\n", {}, 2, L"WebhookEvents=crash,reboot",
     "(可选crash,hang,loop,restart,update,backup,start,以逗号分隔)"},
    {"an interval with a remark", L"[Slot1]\r\nInterval=30 ; s\r\n", {}, 2, L"Interval=30 ; s", "(说明须单独成行,否则请给值加引号)"},
    {"a process with a remark, which would name another process", L"[Slot1]\r\nProcess=a.exe ; 主服务器\r\n", {}, 2,
     L"Process=a.exe ; 主服务器", "(说明须单独成行,否则请给值加引号)"},
    {"a log file with a # remark after a full-width blank", L"[ConanDeploy]\r\nLog=a.log\x3000# 日志\r\n", {}, 2,
     L"Log=a.log\x3000# 日志", "(说明须单独成行,否则请给值加引号)"},
    {"full-width remarks on their own line and after a header", L"；说明\r\n[Slot1] ＃主服务器\r\nProcess=a\r\n", L"slot1=a,,"},
    {"a remark after a full-width ；", L"[Slot1]\r\nProcess=a.exe ；主服务器\r\n", {}, 2, L"Process=a.exe ；主服务器",
     "(说明须单独成行,否则请给值加引号)"},
    {"long file names are shown whole",
     L"[ConanDeploy]\r\nLog=conan-exiles-dedicated-server-pvp-eu-west-001-watchdog-log.txt\r\n"
     L"Log=ConanExilesDedicatedServerWatchdogLog2024-01-01-Slot1-eu-west.txt\r\n",
     {}, 3, L"Log=ConanExilesDedicatedServerWatchdogLog2024-01-01-Slot1-eu-west.txt", "(重复的键)"},
    {"an empty value with a remark", L"[ConanDeploy]\r\nLog= ; 不写日志\r\n", {}, 2, L"Log= ; 不写日志",
     "(说明须单独成行,否则请给值加引号)"},
    {"a quoted value with a remark", L"[Slot1]\r\nProcess=\"a.exe\" ; 主服务器\r\n", {}, 2, L"Process=\"a.exe\" ; 主服务器",
     "(说明须单独成行,否则请给值加引号)"},
    {"; and # inside a value, or a quoted one", L"[ConanDeploy]\r\nLog=\"a ;b#.log\"\r\n[Slot1]\r\nProcess=x;y#z.exe\r\n",
     L"log=a ;b#.log slot1=x;y#z.exe,,"},
    {"a key given twice: the second, its line counting remarks and blanks",
     L"[ConanDeploy]\r\nHangCheck=5\r\n; again\r\n\r\n  hangcheck=6 \r\n", {}, 5, L"hangcheck=6", "(重复的键)"},
    {"a key twice in a section given twice", L"[Slot1]\r\nProcess=a\r\n[ConanDeploy]\r\n[slot1]\r\nPROCESS=b\r\n", {}, 5,
     L"PROCESS=b", "(重复的键)"},
    {"the same key in two slots", L"[Slot1]\r\nProcess=a\r\n[Slot2]\r\nProcess=b\r\n", L"slot1=a,, slot2=b,,"},
    {"an unknown section: its header", L"[ConanDeploy]\r\n[Slot5]\r\nProcess=x\r\n", {}, 2, L"[Slot5]", "(未知的节)"},
    {"an unknown key", L"[ConanDeploy]\r\nWatch1=x\r\n", {}, 2, L"Watch1=x", "(未知的键)"},
    {"a slot's key among the tool's", L"[ConanDeploy]\r\nProcess=x\r\n", {}, 2, L"Process=x", "(未知的键)"},
    {"a tool key in a slot", L"[Slot1]\r\nLog=x.txt\r\n", {}, 2, L"Log=x.txt", "(未知的键)"},
    {"a key before any section", L"HangCheck=5\r\n", {}, 1, L"HangCheck=5", "(键须写在[ConanDeploy]或[Slot1]等节之下)"},
    {"a line that is no key=value", L"[ConanDeploy]\r\nHangCheck 5\r\n", {}, 2, L"HangCheck 5", "(应为 键=值)"},
    {"a section not closed", L"[ConanDeploy\r\n", {}, 1, L"[ConanDeploy", "(节名须写在[]内)"},
    {"a remark after a number", L"[ConanDeploy]\r\nHangCheck=5 ; minutes\r\n", {}, 2,
     L"HangCheck=5 ; minutes", "(说明须单独成行,否则请给值加引号)"},
    {"an empty text value", L"[ConanDeploy]\r\nLog=\r\n", {}, 2, L"Log=", "(不能为空)"},
    {"a process's path", L"[Slot1]\r\nProcess=D:\\Conan\\ConanSandboxServer.exe\r\n", {}, 2,
     L"Process=D:\\Conan\\ConanSandboxServer.exe", "(只写进程名,如ConanSandboxServer-Win64-Shipping.exe)"},
    {"a process in a Chinese input method's quotes", L"[Slot1]\r\nProcess=“a.exe”\r\n", {}, 2, L"Process=“a.exe”",
     "(只写进程名,如ConanSandboxServer-Win64-Shipping.exe)"},
    {"a blank inside the quotes", L"[Slot1]\r\nProcess=\"a.exe \"\r\n", {}, 2, L"Process=\"a.exe \"",
     "(只写进程名,如ConanSandboxServer-Win64-Shipping.exe)"},
    {"an empty process", L"[Slot1]\r\nProcess=\"\"\r\n", {}, 2, L"Process=\"\"", "(不能为空)"},
    {"an interval of 0", L"[Slot1]\r\nInterval=0\r\n", {}, 2, L"Interval=0", "(大于0的秒数)"},
    {"an interval that is no number", L"[Slot1]\r\nInterval=abc\r\n", {}, 2, L"Interval=abc", "(大于0的秒数)"},
    {"times too close", L"[Slot1]\r\nRestart=04:00,04:15\r\n", {}, 2, L"Restart=04:00,04:15",
     "(时:分,多个以逗号分隔,相隔至少16分钟)"},
    {"watch neither yes nor no", L"[Slot1]\r\nWatch=true\r\n", {}, 2, L"Watch=true", "(yes或no)"},
};

TEST(SettingsFile, ReadsSectionsAndKeysOrNamesTheFirstLineThatCannotBeUsed) {
    for (const read_case& c : read_cases) {
        SCOPED_TRACE(c.what);
        // A refused read must match line, text and reason; a taken one is compared through its
        // summary, which checks both the values and which choices are set.
        const auto read = read_settings_file(c.text);
        if (c.refused_line) {
            // ASSERT returns from the whole test, so the first case with the wrong alternative
            // ends the loop.
            ASSERT_TRUE(std::holds_alternative<settings_file_refusal>(read)) << "taken";
            const auto& refusal = std::get<settings_file_refusal>(read);
            EXPECT_EQ(refusal.line, c.refused_line);
            EXPECT_EQ(refusal.text, c.refused_text);
            EXPECT_EQ(refusal.reason, c.reason);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<start_choices>(read)) << "refused";
        EXPECT_EQ(summary(std::get<start_choices>(read)), c.choices);
    }
}

// Every number of the table, at and past each end of its range.
TEST(SettingsFile, EachNumberIsTakenWithinItsRangeAndRefusedPastIt) {
    for (const option_row& row : option_table) {
        if (!row.number) continue;
        SCOPED_TRACE(std::string(row.key.begin(), row.key.end()));
        // For a row ranging 1 to 10 the lines tried are =1, =10, =0 and =11: the first two must be
        // taken with that value, the last two refused with the table's range_reason.
        for (const int value : {row.lowest, row.highest, row.lowest - 1, row.highest + 1}) {
            const std::wstring line = std::wstring(row.key) + L"=" + std::to_wstring(value);
            // Each numbered key is put alone under [ConanDeploy], so every such row must be valid
            // in that section; text rows are left to the read cases.
            const auto read = read_settings_file(L"[ConanDeploy]\r\n" + line + L"\r\n");
            if (value >= row.lowest && value <= row.highest) {
                ASSERT_TRUE(std::holds_alternative<start_choices>(read)) << value;
                EXPECT_EQ(std::get<start_choices>(read).*row.number, value);
            } else {
                ASSERT_TRUE(std::holds_alternative<settings_file_refusal>(read)) << value;
                // The refused text must equal the line as built, with no blanks to trim.
                EXPECT_EQ(std::get<settings_file_refusal>(read).text, line);
                EXPECT_EQ(std::get<settings_file_refusal>(read).reason, range_reason(row));
            }
        }
    }
}

// Splits each UTF-16 unit into its two bytes, high byte first when big_endian is set: the unit
// 0x5B of [ becomes 5B 00 little-endian and 00 5B big-endian. No byte order mark is added; callers
// prepend one where a case needs it.
std::string utf16_bytes(std::u16string_view units, bool big_endian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

TEST(SettingsFile, TextInEveryEncodingNotepadSaves) {
    // Every case but plain ASCII must decode to this text, whether it starts with a UTF-8,
    // little-endian or big-endian byte order mark or has none, so settings_file_text must tell the
    // encoding from the bytes alone when no mark is present.
    const std::wstring expected = L"[Slot1]\r\nProcess=服务端.exe\r\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Slot1]\r\nProcess=\xE6\x9C\x8D\xE5\x8A\xA1\xE7\xAB\xAF.exe\r\n"},
        {"UTF-8 without", "[Slot1]\r\nProcess=\xE6\x9C\x8D\xE5\x8A\xA1\xE7\xAB\xAF.exe\r\n"},
        {"code page 936: bytes that are no UTF-8", "[Slot1]\r\nProcess=\xB7\xFE\xCE\xF1\xB6\xCB.exe\r\n"},
        {"UTF-16, little-endian", "\xFF\xFE" + utf16_bytes(u"[Slot1]\r\nProcess=服务端.exe\r\n", false)},
        {"UTF-16, big-endian", "\xFE\xFF" + utf16_bytes(u"[Slot1]\r\nProcess=服务端.exe\r\n", true)},
        {"UTF-16 without its mark, little-endian", utf16_bytes(u"[Slot1]\r\nProcess=服务端.exe\r\n", false)},
        {"... big-endian", utf16_bytes(u"[Slot1]\r\nProcess=服务端.exe\r\n", true)},
        {"plain ASCII", "[Slot1]\r\nProcess=a.exe\r\n"},
    };
    for (const auto& c : cases) {
        const std::wstring text = settings_file_text(c.bytes);
        // The ASCII case names a different process, so it is compared with its own text.
        if (std::string_view(c.what) == "plain ASCII")
            EXPECT_EQ(text, L"[Slot1]\r\nProcess=a.exe\r\n");
        else
            EXPECT_EQ(text, expected) << c.what;
    }
}

// The file's choices under the command line's, and the needs of both together.
struct merge_case {
    const char* what;
    std::wstring file;
    // Command-line words as parse_command_switches takes them, a switch followed by its values, as
    // /watch2 b.exe 60.
    std::vector<std::wstring> arguments;
    std::wstring choices = {};  // the summary, when every need is met,
    int unmet_line = -1;        // else the line of the choice that needs another (0: the command line),
    std::wstring unmet_text = {};
};

const merge_case merge_cases[] = {
    {"a switch over a key", L"[ConanDeploy]\r\nHangCheck=5\r\nCrashLoop=3\r\n", {L"/hangcheck", L"10"},
     L"hangcheck=10 crashloop=3"},
    {"a slot from each", L"[Slot1]\r\nProcess=a.exe\r\nInterval=30\r\nWatch=yes\r\n", {L"/watch2", L"b.exe", L"60"},
     L"slot1=a.exe,30,,watch slot2=b.exe,60,,watch"},
    {"/watchN over the slot's process and interval; its restart kept, and it watches",
     L"[Slot1]\r\nProcess=a.exe\r\nInterval=30\r\nRestart=04:00\r\n", {L"/watch1", L"b.exe", L"10"},
     L"slot1=b.exe,10,240,watch"},
    {"/restartN over the file's times", L"[Slot1]\r\nProcess=a.exe\r\nRestart=04:00\r\n", {L"/restart1", L"05:00"},
     L"slot1=a.exe,,300"},
    {"Watch=no with a process: the row only", L"[Slot1]\r\nProcess=a.exe\r\nInterval=30\r\nWatch=no\r\n", {},
     L"slot1=a.exe,30,"},
    {"backups for a restart of a slot that does not watch", L"[ConanDeploy]\r\nBackups=3\r\n[Slot2]\r\nProcess=a\r\nRestart=04:00\r\n",
     {}, L"backups=3 slot2=a,,240"},
    {"/backups met by the file's restart", L"[Slot1]\r\nProcess=a\r\nRestart=04:00\r\n", {L"/backups", L"3"},
     L"backups=3 slot1=a,,240"},
    {"backups without a restart anywhere: the key", L"[ConanDeploy]\r\n\r\nBackups=3\r\n", {L"/watch1", L"a", L"1"}, {},
     3, L"Backups=3"},
    {"a restart without a process", L"[Slot1]\r\nInterval=30\r\nRestart=04:00\r\n", {}, {}, 3, L"Restart=04:00"},
    {"watching without an interval", L"[Slot1]\r\nProcess=a\r\nWatch=yes\r\n", {}, {}, 3, L"Watch=yes"},
    {"update checks need a slot that watches",
     L"[ConanDeploy]\r\nSteamCmd=s.exe\r\nUpdateCheck=60\r\n[Slot1]\r\nProcess=a\r\nInterval=30\r\n", {}, {}, 3,
     L"UpdateCheck=60"},
    {"... which /watchN gives", L"[ConanDeploy]\r\nSteamCmd=s.exe\r\nUpdateCheck=60\r\n", {L"/watch1", L"a", L"1"},
     L"steamcmd=s.exe updatecheck=60 slot1=a,1,,watch"},
    {"of two unmet needs the one higher in the file", L"[ConanDeploy]\r\nUpdateLead=5\r\n[Slot1]\r\nInterval=1\r\nRestart=04:00\r\n",
     {}, {}, 2, L"UpdateLead=5"},
    {"events without a webhook", L"[ConanDeploy]\r\nWebhookEvents=crash\r\n", {}, {}, 2, L"WebhookEvents=crash"},
    {"a switch whose need is not met names the switch", L"[ConanDeploy]\r\nHangCheck=5\r\n", {L"/UpdateLead", L"5"}, {},
     0, L"/UpdateLead"},
};

TEST(SettingsFile, TheCommandLineWinsKeyByKeyAndTheNeedsAreThoseOfBothTogether) {
    for (const merge_case& c : merge_cases) {
        SCOPED_TRACE(c.what);
        // Both inputs must be usable on their own, since what is checked is merged and
        // first_unmet_need, not either reader.
        const auto file = read_settings_file(c.file);
        const auto line = parse_command_switches(c.arguments);
        ASSERT_TRUE(std::holds_alternative<start_choices>(file));
        ASSERT_TRUE(std::holds_alternative<start_choices>(line));
        // The cases expect the command line to win key by key: /hangcheck 10 over HangCheck=5
        // gives 10, while the file's CrashLoop=3 stays.
        const start_choices both = merged(std::get<start_choices>(file), std::get<start_choices>(line));
        // Needs are judged on the merged choices, so one side can meet the other's need, as the
        // file's Restart does for /backups 3. Of several unmet needs, the one higher in the file
        // is reported.
        const auto unmet = first_unmet_need(both);
        if (c.unmet_line >= 0) {
            ASSERT_TRUE(unmet) << "met";
            EXPECT_EQ(unmet->origin.line, c.unmet_line);
            EXPECT_EQ(unmet->origin.text, c.unmet_text);
            continue;
        }
        // gtest builds the streamed message only when the expectation fails, that is when unmet
        // holds a value, so the dereference runs only then.
        EXPECT_FALSE(unmet) << "unmet at line " << unmet->origin.line;
        EXPECT_EQ(summary(both), c.choices);
    }
}

// The sample the tool writes: every key there, commented out; taken in, every key
// with its example, it is a file the tool can use.
TEST(SettingsFile, TheSampleHoldsEveryKeyCommentedOutAndWorksUncommented) {
    // The sample's bytes go through settings_file_text as a file on disk would; sizeof less one
    // drops the closing null of the string array.
    const std::wstring sample = settings_file_text({sample_settings_file, sizeof sample_settings_file - 1});
    const auto as_is = read_settings_file(sample);
    ASSERT_TRUE(std::holds_alternative<start_choices>(as_is));
    // origins records where each given choice came from, so an empty map means the sample as
    // written turns nothing on.
    EXPECT_TRUE(std::get<start_choices>(as_is).origins.empty()) << "nothing is on until an operator says so";

    std::wstring uncommented;
    // Copies the sample line by line, each with its '\n'. A line is uncommented when it starts
    // with ; and holds an = but no blank, so ;HangCheck=5 becomes a key while prose remarks, which
    // hold blanks, stay remarks.
    for (std::size_t at = 0; at < sample.size();) {
        std::size_t end = sample.find(L'\n', at);
        std::wstring line = sample.substr(at, end - at + 1);
        at = end + 1;
        if (line.starts_with(L";") && line.find(L'=') != std::wstring::npos && line.find(L' ') == std::wstring::npos)
            line.erase(0, 1);
        uncommented += line;
    }
    const auto read = read_settings_file(uncommented);
    // The message reads the refusal's line, and gtest evaluates it only on failure, when read
    // holds a refusal.
    ASSERT_TRUE(std::holds_alternative<start_choices>(read)) << std::get<settings_file_refusal>(read).line;
    const start_choices& choices = std::get<start_choices>(read);
    // With every key on, the sample's example values must also meet one another's needs.
    EXPECT_FALSE(first_unmet_need(choices));
    // Every table key and each slot's four keys must have been given, so a key added to the tables
    // but left out of the sample fails here.
    for (const option_row& row : option_table)
        EXPECT_TRUE(choices.origins.contains(choice_word(row.key))) << "missing: " << std::string(row.key.begin(), row.key.end());
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot)
        for (const std::wstring_view key : {L"Process", L"Interval", L"Restart", L"Watch"})
            EXPECT_TRUE(choices.origins.contains(choice_word(key, slot))) << "slot " << slot + 1;

    // Each number's remark, the line above its key, gives the table's range.
    for (const option_row& row : option_table) {
        if (!row.number) continue;
        // Finds the key's commented-out line by the newline and ; before it; rfind from just
        // before that newline gives the start of the line above, and the text between is the
        // remark. For a row ranging 10 to 1440, the remark must hold (10到1440.
        const std::size_t key = sample.find(L"\n;" + std::wstring(row.key) + L"=");
        ASSERT_NE(key, std::wstring::npos);
        const std::size_t remark = sample.rfind(L'\n', key - 1);
        const std::wstring range = L"(" + std::to_wstring(row.lowest) + L"到" + std::to_wstring(row.highest);
        EXPECT_NE(sample.substr(remark, key - remark).find(range), std::wstring::npos)
            << std::string(row.key.begin(), row.key.end());
    }
}

// The webhook's token lets anyone post as the webhook: no box names it, whatever
// the mistake around it.
TEST(SettingsFile, AWebhooksTokenIsNeverShown) {
    // As Discord makes them: 68 characters.
    const std::wstring token = L"TOKEN_xK9vQ2mZ-rT5yU8iO1pA4sD7fG0hJ3kL6zX9cV2bN5mQ8wE1rT4yU7iO0pA3s";
    const struct {
        const char* what;
        std::wstring file;
        std::vector<std::wstring> arguments;
        // When set, the shown text must keep the webhook's /1/ id; the cases built from the bare
        // token have no id to keep.
        bool id_shown = true;
    } cases[] = {
        {"no URL a webhook takes", L"[ConanDeploy]\r\nWebhook=ftp://discord.com/api/webhooks/1/" + token + L"\r\n", {}},
        {"given twice", L"[ConanDeploy]\r\nWebhook=https://discord.com/api/webhooks/1/TOKEN\r\nwebhook=\"https://discord.com/api/webhooks/1/TOKEN\"\r\n", {}},
        {"no = in its line", L"[ConanDeploy]\r\nWebhook https://discord.com/api/webhooks/1/TOKEN\r\n", {}},
        {"a quote not closed", L"[ConanDeploy]\r\nWebhook=\"https://discord.com/api/webhooks/1/TOKEN\r\n", {}},
        {"a switch's value", L"", {L"/webhook", L"discord.com/api/webhooks/1/TOKEN"}},
        {"no scheme in the file", L"[ConanDeploy]\r\nWebhook=discord.com/api/webhooks/1/TOKEN\r\n", {}},
        {"the switch forgotten", L"", {L"https://discord.com/api/webhooks/1/TOKEN"}},
        {"the switch joined to its value", L"", {L"/webhook=https://discord.com/api/WEBHOOKS/1/TOKEN"}},
        {"the token after an escaped slash, given twice",
         L"[ConanDeploy]\r\nWebhook=https://discord.com/api/webhooks/1%2FTOKEN\r\nWebhook=https://discord.com/api/webhooks/1%2FTOKEN\r\n", {}},
        {"backslashes for slashes", L"[ConanDeploy]\r\nWebhook=https:\\\\discord.com\\api\\webhooks\\1\\TOKEN\r\n", {}},
        {"every slash escaped", L"", {L"/webhook", L"https%3A%2F%2Fdiscord.com%2Fapi%2Fwebhooks%2F1%2FTOKEN"}},
        {"the token pasted alone on a line", L"[ConanDeploy]\r\n" + token + L"\r\n", {}, false},
        {"... as the value", L"[ConanDeploy]\r\nWebhook=" + token + L"\r\n", {}, false},
        {"... as the switch's", L"", {L"/webhook", token}, false},
        {"... as a key's", L"[ConanDeploy]\r\nWebhok=" + token + L"\r\n", {}, false},
    };
    for (const auto& c : cases) {
        std::wstring shown;
        // The file is read and the command line parsed separately; shown ends as the text of
        // whichever refused, and the command line's text replaces the file's when both refuse.
        const auto file = read_settings_file(c.file);
        if (const auto* refusal = std::get_if<settings_file_refusal>(&file)) shown = refusal->text;
        const auto line = parse_command_line(c.arguments);
        if (const auto* argument = std::get_if<std::wstring>(&line)) shown = *argument;
        // An empty shown means neither side refused, so every case must be refused somewhere.
        EXPECT_FALSE(shown.empty()) << c.what << ": taken";
        // Both the TOKEN placeholder and the 68-character token contain TOKEN, so one search
        // covers each case, whether the shown text is trimmed, cut or rewritten.
        EXPECT_EQ(shown.find(L"TOKEN"), std::wstring::npos) << c.what << ": " << std::string(shown.begin(), shown.end());
        if (c.id_shown) {
            EXPECT_NE(shown.find(L"/1/"), std::wstring::npos) << c.what << ": the id names it";
        }
    }
}

TEST(SettingsFile, TheBoxNamesTheLineAndWhy) {
    EXPECT_EQ(settings_file_refusal_message(12, "UpdateCheck=5", "(10到1440分钟)"),
              "设置文件ConanDeploy.ini第12行无效: UpdateCheck=5 (10到1440分钟)");
}

}  // namespace
