// ASCII letter case, the only case the tool folds: INI section and key names,
// switches on a command line or in a batch file, process names. In code page 936
// text the second byte of a double-byte character can be an ASCII letter's code;
// whoever walks such text steps over it first.
#pragma once

template <class Unit>
constexpr Unit ascii_lower(Unit unit) {
    return unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit - 'A' + 'a') : unit;
}
