// The key-name table. Names are lower case; lookups fold ASCII case, as a
// user types "F1" as often as "f1".
#include "language/KeyNames.h"

namespace vorlik {

namespace {

// Folds only A to Z, whatever the locale; other bytes pass through unchanged.
std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<KeyName> makeTable() {
    // Character names must outlive the table: one static buffer of the
    // printable keys, two bytes each (the character and its end).
    static char characters[2 * 64];
    // These 47 characters fill 94 of the buffer's 128 bytes; more than 64 would write past its
    // end. Letters stay lower case, since lookups compare against lowered text.
    const char typed[] = "abcdefghijklmnopqrstuvwxyz0123456789`-=[]\\;',./";
    std::vector<KeyName> table;
    for (std::size_t i = 0; typed[i]; ++i) {
        characters[2 * i] = typed[i];
        characters[2 * i + 1] = '\0';
        table.push_back({&characters[2 * i], static_cast<unsigned char>(typed[i])});
    }
    static const char* const named[] = {
        "space",    "tab",     "enter",    "escape",      "backspace", "insert",    "delete",
        "home",     "end",     "pageup",   "pagedown",    "up",        "down",      "left",
        "right",    "shift",   "ctrl",     "alt",         "capslock",  "pause",     "f1",
        "f2",       "f3",      "f4",       "f5",          "f6",        "f7",        "f8",
        "f9",       "f10",     "f11",      "f12",         "kp_0",      "kp_1",      "kp_2",
        "kp_3",     "kp_4",    "kp_5",     "kp_6",        "kp_7",      "kp_8",      "kp_9",
        "kp_enter", "kp_plus", "kp_minus", "kp_multiply", "kp_divide", "kp_period", "mouse1",
        "mouse2",   "mouse3",  "mouse4",   "mouse5",      "wheelup",   "wheeldown",
    };
    // Numbering starts above every unsigned char value, so a named key can't share a code with a
    // typed one. Codes follow position: "space" is 256, "tab" 257, "f1" 276. A name inserted
    // midway shifts all later codes; one appended at the end shifts none.
    int code = 256;
    for (const char* name : named)
        table.push_back({name, code++});
    return table;
}

} // namespace

const std::vector<KeyName>& keyNames() {
    // Built once, on the first call, and never changed, so the pointers findKeyName returns stay
    // valid.
    static const std::vector<KeyName> table = makeTable();
    return table;
}

const KeyName* findKeyName(const std::string& name) {
    const std::string wanted = lowered(name);
    for (const KeyName& key : keyNames())
        if (wanted == key.name)
            return &key;
    return nullptr;
}

// An empty partial matches every name, and a complete name matches itself as well as longer ones:
// "F1" gives f1, f10, f11 and f12.
std::vector<std::string> keyNamesStarting(const std::string& partial) {
    const std::string wanted = lowered(partial);
    std::vector<std::string> names;
    for (const KeyName& key : keyNames())
        if (std::string(key.name).compare(0, wanted.size(), wanted) == 0)
            names.push_back(key.name);
    return names;
}

} // namespace vorlik
