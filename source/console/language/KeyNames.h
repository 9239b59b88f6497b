// The names keys have on a command line ("w", "f1", "space", "mouse1",
// "wheelup", "kp_enter"): one table for every command that takes a key.
// Internal to the library.
#pragma once

#include <string>
#include <vector>

namespace vorlik {

// One key as a command line names it. `code` is the key's own number: the
// lowered ASCII character for a key that types one ('a', '1', ';'), else a
// value from 256 up, stable for as long as the table keeps the name.
struct KeyName {
    const char* name;
    int code;
};

// The whole table, in its order: letters, digits, punctuation, then the named
// keys (editing, function keys, keypad, mouse buttons and wheel).
const std::vector<KeyName>& keyNames();
// The entry of a name in any ASCII case, or null: "F1" is "f1".
const KeyName* findKeyName(const std::string& name);
// The names that begin with `partial`, in the table's order.
std::vector<std::string> keyNamesStarting(const std::string& partial);

} // namespace vorlik
