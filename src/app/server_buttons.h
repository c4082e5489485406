// The two buttons of the server settings group: the deploy and the start.
#pragma once

// 按钮1: a deploy made while the server of the tool's folder runs is said, and
// written again before that server next starts where its stop undid it; refused
// while steamcmd updates the tool's folder.
void deploy_and_confirm();

// 按钮2: StartServer.bat, refused while steamcmd writes into the install it starts.
void start_server();
