// The names of key positions, as a person reads them on a US keyboard ("w",
// "f1", "space", "kp_enter", "mouse1", "wheelup"). Binds name positions, not
// characters, so a bind stays on the same key whatever layout the user types
// with. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include <string>
#include <vector>

namespace vorlik {

// The canonical name of a position given in any ASCII case, or as the
// character its key types on a US layout without Shift ("-" is "minus");
// "" for no key of this name.
std::string canonicalKeyName(const std::string& name);

// The position a key event stands for when its backend gave none: the key's
// character taken as the US key that types it (Shift's characters too, so
// "!" is "1"), or the named special key. "" when nothing can be told (a key
// of no name, a modifier alone).
std::string fallbackKeyName(ConsoleKey key);

// Every canonical name, in the order Tab shows them.
const std::vector<std::string>& allKeyNames();

// The position of the toggle key: never bound, it opens the console.
extern const char* const kToggleKeyName;

} // namespace vorlik
