// What names a folder on its volume, whatever path reached it: a junction, a subst
// drive, a short 8.3 name or another letter case all give the same.
#pragma once

#include <optional>
#include <string>

// The 128-bit id where the system has it (the 64-bit index is not unique on ReFS),
// the 64-bit index otherwise, with the volume's serial number; nothing where the
// folder cannot be opened or the system names it by no id.
std::optional<std::wstring> folder_identity(const std::wstring& folder);
