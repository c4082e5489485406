#include "base/log.h"
#include "base/tool_folder.h"
#include "watchdog/watchdog.h"

void start_server() {
    if (run_program(server_batch_file))
        append_log_line("启动服务器成功! ");
    else
        show_message("服务器启动失败,请检查StartServer.bat是否存在!");
}
