// Writes the six settings back, into every layer the server reads them from. A
// setting is written only when the control's text differs from what the server's
// value loads as, so an unchanged setting keeps its bytes (quotes, blanks,
// characters the window cannot show). All changes to one file go into one
// replacement of it; a file that cannot take them all is left whole and named in
// the failure box, and the other files are still written. When every file was
// written but a switch in the server's batch file overrides a setting, a box says
// so instead of the success line.
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/log.h"
#include "settings/launch_switches.h"
#include "settings/profile_file.h"
#include "settings/settings.h"
#include "settings/settings_layers.h"

void deploy_settings() {
    // Read at every press, so that an edit of the batch file counts at once.
    const std::string batch_file = read_server_batch_file();
    const std::string saved_folder = saved_folder_path(user_dir_of(batch_file));
    const std::vector<layer_file> as_read = read_layer_files(saved_folder);

    std::vector<std::string> texts;
    for (const setting& row : settings_map) texts.push_back(read_text(row.source));
    std::vector<layer_file> files = as_read;
    const std::vector<bool> cannot = deploy_to_files(files, texts, saved_folder);

    std::string failed_files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool changed = files[i].bytes != as_read[i].bytes;
        if (cannot[i] || (changed && !replace_file_bytes(settings_file_path(files[i].path), *files[i].bytes)))
            failed_files += "\n" + files[i].path;
    }
    if (!failed_files.empty())
        return show_message("部署失败,以下配置文件无法写入,请检查:" + failed_files);
    if (const std::string overriding = overriding_switches(batch_file, texts); !overriding.empty())
        return show_message("配置文件已写入,但StartServer.bat中的启动参数会覆盖以下设置,请修改StartServer.bat:" +
                            overriding);
    append_log_line("服务器部署完毕! ");
}
