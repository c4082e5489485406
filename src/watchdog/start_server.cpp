#include "base/log.h"
#include "base/tool_folder.h"
#include "settings/settings.h"
#include "watchdog/watchdog.h"

void start_server() {
    rewrite_undone_deploy();  // StartServer.bat starts the server of the tool's folder
    if (run_program(server_batch_file))
        append_log_line("启动服务器成功! ");
    else
        show_message("服务器启动失败,请检查StartServer.bat是否存在!");
}
