// Writes the settings the operator changed back, into every layer the server reads
// them from. A setting is written only when the control's text differs from what
// the window last loaded or deployed for it, so an untouched setting keeps its
// bytes (quotes, blanks, characters the window cannot show) and a change an admin
// made in game meanwhile stands. All changes to one file go into one replacement
// of it; a file that cannot take them all is left whole and named in the failure
// box, and the other files are still written. Then the window shows what the
// files hold, but for a change that could not be written, which stays to be
// deployed again. When every file was written but a switch in the server's batch
// file overrides a setting, or a changed mode is neither word, a box says so
// instead of the success line.
#include <algorithm>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/run_directory.h"
#include "base/whole_file.h"
#include "base/log.h"
#include "base/message_box.h"
#include "settings/deploy_undone.h"
#include "settings/launch_switches.h"
#include "settings/loaded_texts.h"
#include "settings/profile_file.h"
#include "settings/deploy_settings.h"
#include "settings/settings_layers.h"

namespace {

// Whether a place of the setting lies in one of the files.
bool has_place_in(const setting& row, const std::vector<server_path>& paths, const std::optional<server_path>& saved_folder) {
    return std::ranges::any_of(row.places, [&](const place& at) {
        return std::ranges::find(paths, layer_file_path(at.file, saved_folder)) != paths.end();
    });
}

// A text the operator changed that no file can take (a mode that is neither
// word); a text left as it was is not judged.
bool unwritable_change(const setting& row, const std::string& text, const std::string& shown) {
    return text != shown && !file_form(row, text, false);
}

// The window after a deploy: each setting as the files now hold it, but for one
// the operator changed that could not be written, which stays to be deployed again.
void show_deployed(std::span<const layer_file> files, std::span<const std::string> texts,
                   const std::vector<server_path>& failed, const std::optional<server_path>& saved_folder) {
    const file_lookup bytes_of = lookup_in(files);
    for (std::size_t row = 0; row < settings_map.size(); ++row) {
        const setting& s = settings_map[row];
        if (unwritable_change(s, texts[row], loaded_texts()[row])) continue;
        if (texts[row] != loaded_texts()[row] && has_place_in(s, failed, saved_folder)) continue;
        loaded_texts()[row] = loaded_text(s, bytes_of, saved_folder);
        write_text(s.source, loaded_texts()[row]);
    }
}

std::vector<deployed_change> last_changes;   // of the last deploy
std::string last_user_dir;                   // the -userdir= it wrote for
std::vector<deployed_change> to_confirm;     // before the server next starts
std::string to_confirm_user_dir;

// A file's changes written whole, or the file named.
std::vector<server_path> replace_changed(std::vector<layer_file>& files, const std::vector<layer_file>& as_read,
                                         const std::vector<bool>& cannot) {
    std::vector<server_path> failed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool changed = files[i].bytes != as_read[i].bytes;
        if (cannot[i] || (changed && !replace_file_bytes(settings_file_path(files[i].path), *files[i].bytes))) {
            failed.push_back(files[i].path);
            files[i] = as_read[i];  // left as it was
        }
    }
    return failed;
}

}  // namespace

std::optional<std::string> server_of_last_deploy() {
    if (last_changes.empty()) return std::nullopt;
    return last_user_dir;
}

void confirm_last_deploy_later() {
    add_deployed(to_confirm, last_changes);
    to_confirm_user_dir = last_user_dir;
}

std::optional<std::string> user_dir_to_confirm() {
    if (to_confirm.empty()) return std::nullopt;
    return to_confirm_user_dir;
}

void rewrite_undone_deploy() {
    if (to_confirm.empty()) return;
    const std::optional<server_path> saved_folder = saved_folder_path(to_confirm_user_dir);
    const std::vector<layer_file> as_read = read_layer_files(saved_folder);
    const file_lookup bytes_of = lookup_in(as_read);
    std::vector<std::string> now;
    for (const setting& row : settings_map) now.push_back(loaded_text(row, bytes_of, saved_folder));
    const std::vector<deployed_change> undone = undone_changes(to_confirm, now);
    std::vector<std::string> texts = now;
    for (const deployed_change& change : undone) texts[change.row] = change.deployed;
    std::vector<layer_file> files = as_read;
    const std::vector<server_path> failed = replace_changed(files, as_read, deploy_to_files(files, texts, now, saved_folder));
    std::vector<deployed_change> still_waiting;
    std::string written;
    for (const deployed_change& change : undone) {
        if (has_place_in(settings_map[change.row], failed, saved_folder)) {
            still_waiting.push_back(change);
            continue;
        }
        written += (written.empty() ? "" : "、") + std::string(setting_name(settings_map[change.row]));
    }
    to_confirm = std::move(still_waiting);
    if (!written.empty()) append_log_line("已重新写入服务端关闭时改回的设置: " + written + " ");
    // A line, not a box: a box would hold the server's start until someone answers it.
    std::string unwritten;
    for (const server_path& path : failed) unwritten += (unwritten.empty() ? "" : "、") + path.text;
    if (!unwritten.empty())
        append_log_line("重新写入设置失败,以下配置文件无法写入,下次启动服务端前再试: " + unwritten + " ");
}

void deploy_settings() {
    // Read at every press, so that an edit of the batch file counts at once.
    const std::string batch_file = read_batch_file(server_batch_file);
    const std::string user_dir = user_dir_of(batch_file);
    const std::optional<server_path> saved_folder = saved_folder_path(user_dir);
    const std::vector<layer_file> as_read = read_layer_files(saved_folder);

    const auto shown_before = loaded_texts();
    std::vector<std::string> texts;
    std::optional<std::string> unwritable;
    for (const setting& row : settings_map) {
        texts.push_back(read_text(row.source));
        if (unwritable_change(row, texts.back(), loaded_texts()[texts.size() - 1])) unwritable = texts.back();
    }
    std::vector<layer_file> files = as_read;
    const std::vector<bool> cannot = deploy_to_files(files, texts, loaded_texts(), saved_folder);

    const std::vector<server_path> failed = replace_changed(files, as_read, cannot);
    show_deployed(files, texts, failed, saved_folder);
    last_changes.clear();
    last_user_dir = user_dir;
    for (std::size_t row = 0; row < settings_map.size(); ++row)
        if (texts[row] != shown_before[row] && loaded_texts()[row] != shown_before[row])  // changed, and written
            last_changes.push_back({row, shown_before[row], loaded_texts()[row]});
    if (!failed.empty()) {
        std::string message = "部署失败,以下配置文件无法写入,请检查:";
        for (const server_path& path : failed) message += "\n" + path.text;
        return show_message(message);
    }
    if (const std::string overriding = overriding_switches(batch_file, texts); !overriding.empty())
        return show_message("配置文件已写入,但StartServer.bat中的启动参数会覆盖以下设置,请修改StartServer.bat:" +
                            overriding);
    if (unwritable) return show_message("服务器模式只能是PVP或PVE,未部署: " + *unwritable);
    append_log_line("服务器部署完毕! ");
}
