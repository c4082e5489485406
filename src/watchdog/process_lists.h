// The four process lists: the names of the running processes, offered when any of
// them is about to drop down.
#pragma once

void refresh_process_lists();
