@echo off
rem ConanDeploy 的“启动服务器”按钮运行本文件。
rem 本文件放在服务端根目录，与 ConanDeploy.exe 和 ConanSandboxServer.exe 在同一文件夹。
rem
rem 要改的地方：最后一行 ConanSandboxServer.exe 后面的启动参数。
rem   -log 会打开服务端自己的控制台窗口，请保留：没有启用 RCON 时，定时重启通过这个窗口
rem   向服务端发送一次 Ctrl+C，让它正常关闭并保存存档；两样都没有的服务端只能被强制结束。
rem   服务器名称、密码、模式、人数上限和端口由 ConanDeploy 写进配置文件，
rem   请不要在这里再写 -MaxPlayers、-Port 等参数，否则会盖过配置文件里的设置。
rem
rem ConanSandboxServer.exe 启动真正的服务端进程
rem ConanSandbox\Binaries\Win64\ConanSandboxServer-Win64-Shipping.exe，并一直等它结束，
rem 所以两个进程运行的时间一样长；监控请填写 ConanSandboxServer-Win64-Shipping.exe。
rem start 让本窗口立即关闭，服务端在自己的窗口里继续运行。
cd /d "%~dp0"
start "" "ConanSandboxServer.exe" -log
