// Resource numbers shared by the .rc and the code (plain macros: windres reads this too).
#pragma once

#define APPLICATION_ICON_ID 1

// The system menu's item that opens the settings file (a multiple of 16, below
// the system's own commands).
#define EDIT_SETTINGS_FILE_COMMAND 0x0110
