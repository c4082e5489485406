/*
 * Checks the per-row conversions between a value as an ini file holds it and the text the window
 * shows: window_form on load and file_form on deploy, each told whether the file is marked UTF-8.
 * The mode row turns True and False into its two words and back. The name row converts its text
 * whatever the file, and the port row converts only for a marked file.
 */
#include "settings/settings_map.h"

#include <gtest/gtest.h>

namespace {

const setting& row_of(control source) {
    for (const setting& row : settings_map)
        if (row.source == source) return row;
    throw std::logic_error("no such row");
}

const setting& name_row = row_of(control::服务器名称输入框);
const setting& mode_row = row_of(control::服务器模式下拉框);
const setting& port_row = row_of(control::服务器端口);

struct load_case {
    const setting& row;
    const char* in_file;
    bool utf8_file;
    const char* shown;
};

// Only exact True and False map on load; other letter case, a trailing blank or an empty value
// pass through unchanged.
const load_case load_cases[] = {
    {mode_row, "True", false, "PVP"},
    {mode_row, "False", false, "PVE"},
    {mode_row, "true", false, "true"},
    {mode_row, "TRUE", false, "TRUE"},
    {mode_row, "True ", false, "True "},
    {mode_row, "", false, ""},
    {name_row, "\xE6\x9C\x8D\xE5\x8A\xA1", false, "\xB7\xFE\xCE\xF1"},
    {port_row, "\xB7\xFE", false, "\xB7\xFE"},                      // bytes as they stand
    {port_row, "\xE6\x9C\x8D\xE5\x8A\xA1", true, "\xB7\xFE\xCE\xF1"}, // a marked file holds UTF-8
    {name_row, "\xE6\x9C\x8D\xE5\x8A\xA1", true, "\xB7\xFE\xCE\xF1"}, // decoded once, not twice
};

TEST(SettingsMap, LoadShowsTheWindowForm) {
    for (const load_case& c : load_cases)
        EXPECT_EQ(window_form(c.row, c.in_file, c.utf8_file), c.shown) << c.in_file;
}

struct file_form_case {
    const setting& row;
    std::string shown;
    bool utf8_file;
    std::optional<std::string> written;
};

// On deploy the mode words match in any letter case, with surrounding blanks or tabs trimmed. An
// inner blank or an empty text gives nullopt, meaning nothing is written, while an empty port
// stays empty.
const file_form_case file_form_cases[] = {
    {mode_row, "PVP", false, "True"},
    {mode_row, "PVE", true, "False"},
    {mode_row, "pvp", false, "True"},  // letter case and blanks around it do not matter
    {mode_row, " Pve\t", false, "False"},
    {mode_row, "PvX", false, std::nullopt},  // neither word: no value to write
    {mode_row, "P VP", false, std::nullopt},
    {mode_row, "", false, std::nullopt},
    {port_row, "7778", false, "7778"},
    {port_row, "", false, ""},
    {port_row, "\xB7\xFE", false, "\xB7\xFE"},      // bytes as they stand
    {port_row, "\xB7\xFE", true, "\xE6\x9C\x8D"},  // a marked file holds UTF-8
    {name_row, "\xB7\xFE", false, "\xE6\x9C\x8D"},
    {name_row, "\xB7\xFE", true, "\xE6\x9C\x8D"},  // encoded once, not twice
};

TEST(SettingsMap, DeployWritesTheFileForm) {
    for (const file_form_case& c : file_form_cases)
        EXPECT_EQ(file_form(c.row, c.shown, c.utf8_file), c.written) << c.shown;
}

}  // namespace
