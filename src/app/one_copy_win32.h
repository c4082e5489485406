// One copy of the tool for each server folder: two copies would each restart a
// crashed server, and two servers would start on the same save and ports.
#pragma once

#include <string>

// Claims the folder for this copy, for the rest of its life. When another copy
// already runs from the same folder, reached by this path or by any other name of
// it, brings its window to the front, restored if minimised, and returns false;
// where that window cannot be found (another user's session), a box says so.
// The claim is a named mutex: the system drops it when its process ends, however
// it ends, so a copy that crashed blocks no later start.
bool claim_server_folder(const std::wstring& run_directory);
