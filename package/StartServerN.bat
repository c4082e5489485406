@echo off
rem ConanDeploy 窗口里“进程@CN@”这一行的监控发现进程不在运行时，运行本文件重新启动服务端。
rem 本文件与 ConanDeploy.exe 放在同一文件夹，文件名必须是 StartServer@N@.bat。
rem
rem 要改的地方：
rem   1. cd /d 一行：重新启动的是本文件夹里的服务端时保持不变；
rem      是放在别处的另一个服务端时，改成那个服务端的根目录，例如：
rem      cd /d "D:\ConanServer@N@"
rem   2. 最后一行 ConanSandboxServer.exe 后面的启动参数。-log 会打开服务端自己的控制台窗口，
rem      请保留：没有启用 RCON 时，定时重启通过它发送一次 Ctrl+C，让服务端正常关闭并保存存档。
rem      端口、人数等不要写在这里，它们由“部署”写进配置文件。
rem
rem “进程@CN@”里的进程名称请填写 ConanSandboxServer-Win64-Shipping.exe，
rem 这是服务端真正的进程；ConanSandboxServer.exe 启动它并一直等它结束。
rem 监控只看这一行自己的服务端：同名进程里，在 cd /d 换到的文件夹里（或下面）、
rem -userdir= 也和本文件相同的那一个。所以同一台机器上别的服务端不会影响这一行。
cd /d "%~dp0"
start "" "ConanSandboxServer.exe" -log
