// Resource numbers shared by the .rc and the code (plain macros: windres reads this too).
#pragma once

#define APPLICATION_ICON_ID 1
