#include "app/server_buttons.h"

#include <optional>
#include <string>

#include "base/log.h"
#include "base/message_box.h"
#include "base/run_directory.h"
#include "base/whole_file.h"
#include "base/wide_text_win32.h"
#include "settings/deploy_settings.h"
#include "updates/server_updates.h"
#include "watchdog/run_program.h"
#include "watchdog/server_identity.h"
#include "watchdog/server_processes.h"
#include "watchdog/monitor_slots.h"

namespace {

// The install StartServer.bat starts its server from: the tool's folder where the
// batch file does not tell.
std::wstring install_of_start_button() {
    const std::optional<std::string> folder = server_folder_in_batch(read_batch_file(server_batch_file),
                                                                     bootstrap_name, drive_letter_of(run_directory()));
    return folder ? whole_folder(run_directory(), widen(*folder)) : run_directory();
}

}  // namespace

void deploy_and_confirm() {
    // The update reads the settings before and after its run, and would take a
    // deploy meanwhile for its own change.
    if (folder_updating(run_directory())) return show_message("steamcmd正在更新服务端,请等更新完成后再部署!");
    deploy_settings();
    const std::optional<std::string> user_dir = server_of_last_deploy();
    if (!user_dir || !server_of_folder_runs(*user_dir)) return;
    confirm_last_deploy_later();
    append_log_line("部署时服务端正在运行,服务端关闭后将再次确认本次部署的设置 ");
}

void start_server() {
    if (folder_updating(install_of_start_button()))
        return show_message("steamcmd正在更新服务端,请等更新完成后再启动服务器!");
    rewrite_undone_deploy();  // StartServer.bat starts the server of the tool's folder
    if (run_program(server_batch_file))
        append_log_line("启动服务器成功! ");
    else
        show_message("服务器启动失败,请检查StartServer.bat是否存在!");
}
