// The program's life: start-up, the start-up check, the deferred close and the
// message loop.
#pragma once

int program_start();

void main_window_created();
