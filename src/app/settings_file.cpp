#include "app/settings_file.h"

#include <optional>

#include "base/ascii_case.h"
#include "base/text_encodings.h"
#include "watchdog/interval.h"

namespace {

constexpr std::wstring_view tool_section = L"conandeploy", slot_section = L"slot";

// Whether the bytes are well-formed UTF-8: no stray or missing continuation byte,
// no overlong form, no surrogate, nothing past U+10FFFF.
bool valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                                  : 0;
        if (length == 0 || at + length > bytes.size()) return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
        const auto second = static_cast<unsigned char>(length > 1 ? bytes[at + 1] : 0);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        at += length;
    }
    return true;
}

std::wstring wide(const std::u16string& units) { return std::wstring(units.begin(), units.end()); }

std::u16string utf16_of_big_endian(std::string_view bytes) {
    std::u16string units;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
    return units;
}

std::u16string utf16_of_little_endian(std::string_view bytes) {
    std::u16string units;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    return units;
}

bool blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\x3000'; }  // the last: a full-width blank

std::wstring_view trimmed(std::wstring_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Full-width forms typed with a Chinese input method (３０, ０４：００, ４:００，１６:００)
// as their ASCII characters, for the values that are numbers, times or words.
std::wstring half_width(std::wstring_view text) {
    std::wstring folded;
    for (wchar_t c : text) folded += c >= L'\xFF01' && c <= L'\xFF5E' ? static_cast<wchar_t>(c - 0xFF01 + L'!') : c;
    return folded;
}

// ";" or "#", or their full-width forms, as a Chinese input method types them.
bool remark_mark(wchar_t c) { return std::wstring_view(L";#\xFF1B\xFF03").find(c) != std::wstring_view::npos; }

// A remark mark after a blank, outside quotes: a remark written after the value,
// which the file's rules do not allow (a value may hold either, as a URL's "#").
bool holds_remark(std::wstring_view value) {
    bool in_quotes = false;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] == L'"') in_quotes = !in_quotes;
        if (!in_quotes && at > 0 && remark_mark(value[at]) && blank(value[at - 1])) return true;
    }
    return false;
}

// A process's name as the system gives it: no path, none of the characters a file
// name cannot hold, no blank at either end, and not in the quotes of a Chinese
// input method (“…”, ＂…＂), which would be taken as part of it.
bool process_name_alone(std::wstring_view name) {
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring_view::npos) return false;
    if (blank(name.front()) || blank(name.back())) return false;
    return std::wstring_view(L"\x201C\x201D\xFF02").find(name.front()) == std::wstring_view::npos;
}

bool decimal_number(std::wstring_view text) {
    const std::size_t point = text.find(L'.');
    const auto digits = [](std::wstring_view part) { return part.find_first_not_of(L"0123456789") == std::wstring_view::npos; };
    return !text.empty() && text != L"." && digits(text.substr(0, point)) &&
           (point == std::wstring_view::npos || digits(text.substr(point + 1)));
}

// The slot a section names ("slot2"), or nothing.
std::optional<std::size_t> slot_of_section(const std::wstring& section) {
    for (std::size_t slot = 0; slot < slot_table.size(); ++slot)
        if (section == choice_word(slot_section, slot)) return slot;
    return std::nullopt;
}

// One key's value taken into the choices; the reason when it cannot be.
std::optional<std::string> take_option(start_choices& choices, const option_row& row, std::wstring_view value) {
    if (row.text) {
        if (value.empty()) return "(不能为空)";
        if (row.usable && !row.usable(value)) return row.refusal;
        choices.*row.text = std::wstring(value);
        return std::nullopt;
    }
    choices.*row.number = whole_number_of(half_width(value), row.lowest, row.highest);
    if (!(choices.*row.number)) return range_reason(row);
    return std::nullopt;
}

std::optional<std::string> take_slot_key(slot_choice& slot, const std::wstring& key, std::wstring_view value) {
    if (key == process_key) {
        if (value.empty()) return "(不能为空)";
        if (!process_name_alone(value)) return "(只写进程名,如ConanSandboxServer-Win64-Shipping.exe)";
        slot.name = value;
    } else if (key == interval_key) {
        // Seconds and nothing else: the window's box would take "5m" for 5 seconds.
        const std::wstring seconds = half_width(value);
        if (!decimal_number(seconds) || !usable_period(std::string(seconds.begin(), seconds.end())))
            return "(大于0的秒数)";
        slot.seconds = seconds;
    } else if (key == restart_key) {
        const auto times = restart_times_of(half_width(value));
        if (!times) return "(时:分,多个以逗号分隔,相隔至少16分钟)";
        slot.restart_times = *times;
    } else {
        const std::wstring word = choice_word(half_width(value));
        if (word != L"yes" && word != L"no") return "(yes或no)";
        slot.watch = word == L"yes";
    }
    return std::nullopt;
}

bool slot_key(const std::wstring& key) {
    return key == process_key || key == interval_key || key == restart_key || key == watch_key;
}

}  // namespace

std::wstring settings_file_text(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return wide(to_utf16(bytes.substr(3), code_page::utf8));
    if (bytes.starts_with("\xFF\xFE")) return wide(utf16_of_little_endian(bytes.substr(2)));
    if (bytes.starts_with("\xFE\xFF")) return wide(utf16_of_big_endian(bytes.substr(2)));
    // UTF-16 without its mark, as some tools write it: its ASCII characters' zero
    // bytes, a quarter of the file at least (its keys and sections are ASCII).
    std::size_t zeros_after = 0, zeros_before = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] == '\0') ++(at % 2 ? zeros_after : zeros_before);
    if ((zeros_after + zeros_before) * 4 >= bytes.size() && !bytes.empty())
        return wide(zeros_after >= zeros_before ? utf16_of_little_endian(bytes) : utf16_of_big_endian(bytes));
    return wide(to_utf16(bytes, valid_utf8(bytes) ? code_page::utf8 : code_page::window));
}

std::variant<start_choices, settings_file_refusal> read_settings_file(std::wstring_view text) {
    start_choices choices;
    std::optional<std::wstring> section;  // in lower case
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(L'\n', at);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view written = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (written.ends_with(L'\r')) written.remove_suffix(1);
        const std::wstring_view line = trimmed(written);
        const auto refused = [&](std::string reason) { return settings_file_refusal{number, without_webhook_tokens(line), reason}; };
        if (line.empty() || remark_mark(line.front())) continue;
        if (line.front() == L'[') {
            const std::size_t close = line.find(L']');
            if (close == std::wstring_view::npos) return refused("(节名须写在[]内)");
            const std::wstring_view after = trimmed(line.substr(close + 1));  // "[Slot1] ; 主服务器"
            if (!after.empty() && !remark_mark(after.front())) return refused("(]之后只能写说明)");
            section = choice_word(trimmed(line.substr(1, close - 1)));
            if (*section != tool_section && !slot_of_section(*section)) return refused("(未知的节)");
            continue;
        }
        const std::size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos) return refused("(应为 键=值)");
        if (!section) return refused("(键须写在[ConanDeploy]或[Slot1]等节之下)");
        const std::wstring key = choice_word(trimmed(line.substr(0, equals)));
        // Else "Process=a.exe ; 主服务器" would name another process, "Log= ; 不写" a file.
        if (holds_remark(line.substr(equals + 1))) return refused("(说明须单独成行,否则请给值加引号)");
        std::wstring_view value = trimmed(line.substr(equals + 1));
        if (value.starts_with(L'"') || value.ends_with(L'"')) {
            if (value.size() < 2 || !value.starts_with(L'"') || !value.ends_with(L'"')) return refused("(引号不成对)");
            value = value.substr(1, value.size() - 2);
        }

        const std::optional<std::size_t> slot = slot_of_section(*section);
        const option_row* option = slot ? nullptr : option_of(key);
        if (!option && !(slot && slot_key(key))) return refused("(未知的键)");
        const std::wstring word = choice_word(key, slot);  // "restart2": a slot's key as its switch's word
        if (choices.origins.contains(word)) return refused("(重复的键)");
        choices.origins.set(word, {number, without_webhook_tokens(line)});
        std::optional<std::string> reason;
        if (option)
            reason = take_option(choices, *option, value);
        else
            reason = take_slot_key(choices.slots[*slot] ? *choices.slots[*slot] : choices.slots[*slot].emplace(), key, value);
        if (reason) return refused(*reason);
    }
    return choices;
}

std::string settings_file_refusal_message(int line, std::string_view text_in_window_code_page,
                                          std::string_view reason) {
    return "设置文件" + std::string(settings_file_name) + "第" + std::to_string(line) + "行无效: " +
           std::string(text_in_window_code_page) + " " + std::string(reason);
}
