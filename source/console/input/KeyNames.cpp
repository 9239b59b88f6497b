/*
 * Gives each key position one spelling, whether it comes from a typed name or from a key event.
 * The character table, the special keys and the names without a ConsoleKey are joined with the
 * letters and f1 to f24 into a single list, which canonicalKeyName searches. fallbackKeyName reads
 * the first two tables directly, so it does not reach the names that only the list has, such as
 * "f5" or "kp_0". Both return "" for what they cannot place.
 */
#include "input/KeyNames.h"

#include <cctype>

namespace vorlik {

const char* const kToggleKeyName = "grave";

namespace {

// The US keys that type a character, unshifted and shifted.
struct CharacterKey {
    char plain, shifted;
    const char* name;
};

// A row matches by either column in fallbackKeyName, but only by `plain` in canonicalKeyName.
// Space has the same character in both, so Shift makes no difference to it. The row order is also
// the order of these names in allKeyNames().
const CharacterKey kCharacterKeys[] = {
    {'`', '~', "grave"},
    {'-', '_', "minus"},
    {'=', '+', "equals"},
    {'[', '{', "leftbracket"},
    {']', '}', "rightbracket"},
    {'\\', '|', "backslash"},
    {';', ':', "semicolon"},
    {'\'', '"', "apostrophe"},
    {',', '<', "comma"},
    {'.', '>', "period"},
    {'/', '?', "slash"},
    {' ', ' ', "space"},
    {'1', '!', "1"},
    {'2', '@', "2"},
    {'3', '#', "3"},
    {'4', '$', "4"},
    {'5', '%', "5"},
    {'6', '^', "6"},
    {'7', '&', "7"},
    {'8', '*', "8"},
    {'9', '(', "9"},
    {'0', ')', "0"},
};

struct SpecialKey {
    ConsoleKey key;
    const char* name;
};

// Toggle and the '`' row share the name "grave": one position, reached as a special key or as a
// character.
const SpecialKey kSpecialKeys[] = {
    {ConsoleKey::Backspace, "backspace"},
    {ConsoleKey::Tab, "tab"},
    {ConsoleKey::Enter, "enter"},
    {ConsoleKey::Escape, "escape"},
    {ConsoleKey::Left, "left"},
    {ConsoleKey::Right, "right"},
    {ConsoleKey::Up, "up"},
    {ConsoleKey::Down, "down"},
    {ConsoleKey::Home, "home"},
    {ConsoleKey::End, "end"},
    {ConsoleKey::PageUp, "pageup"},
    {ConsoleKey::PageDown, "pagedown"},
    {ConsoleKey::Insert, "insert"},
    {ConsoleKey::Delete, "delete"},
    {ConsoleKey::WheelUp, "wheelup"},
    {ConsoleKey::WheelDown, "wheeldown"},
    {ConsoleKey::Toggle, "grave"},
};

// Positions no ConsoleKey names: only a backend that reports positions
// reaches them.
const char* const kOtherNames[] = {
    "shift",    "ctrl",    "alt",      "super",     "capslock",  "printscreen", "scrolllock",
    "pause",    "kp_0",    "kp_1",     "kp_2",      "kp_3",      "kp_4",        "kp_5",
    "kp_6",     "kp_7",    "kp_8",     "kp_9",      "kp_period", "kp_divide",   "kp_multiply",
    "kp_minus", "kp_plus", "kp_enter", "kp_equals", "numlock",   "menu",        "mouse1",
    "mouse2",   "mouse3",  "mouse4",   "mouse5",
};

std::vector<std::string> makeNames() {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c)
        names.emplace_back(1, c);
    for (const CharacterKey& k : kCharacterKeys)
        names.emplace_back(k.name);
    for (int f = 1; f <= 24; ++f)
        names.push_back("f" + std::to_string(f));
    // "grave" is in the list already, from the character table; adding the Toggle row would show
    // it twice.
    for (const SpecialKey& k : kSpecialKeys)
        if (k.key != ConsoleKey::Toggle)
            names.emplace_back(k.name);
    for (const char* name : kOtherNames)
        names.emplace_back(name);
    return names;
}

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

const std::vector<std::string>& allKeyNames() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = makeNames();
    return names;
}

std::string canonicalKeyName(const std::string& name) {
    // "W" gives "w" and "-" gives "minus". "!" is in no `plain` column, so it falls through to the
    // list search, matches nothing there and gives "".
    if (name.size() == 1) {
        const char c = name[0];
        if (std::isalpha(static_cast<unsigned char>(c)))
            return std::string(1, static_cast<char>(std::tolower(c)));
        for (const CharacterKey& k : kCharacterKeys)
            if (k.plain == c)
                return k.name;
    }
    const std::string wanted = lower(name);
    if (wanted == kToggleKeyName)
        return wanted;
    for (const std::string& known : allKeyNames())
        if (known == wanted)
            return known;
    return std::string();
}

std::string fallbackKeyName(ConsoleKey key) {
    const int code = static_cast<int>(key);
    // Letters are taken by their character code, in either case: 'W' is 87, and 87 - 65 + 97 is
    // 119, 'w'.
    if (code >= 'A' && code <= 'Z')
        return std::string(1, static_cast<char>(code - 'A' + 'a'));
    if (code >= 'a' && code <= 'z')
        return std::string(1, static_cast<char>(code));
    // Characters are tried before the special keys, so a code found in both tables takes the
    // character's name.
    for (const CharacterKey& k : kCharacterKeys)
        if (code == k.plain || code == k.shifted)
            return k.name;
    for (const SpecialKey& k : kSpecialKeys)
        if (k.key == key)
            return k.name;
    return std::string();
}

} // namespace vorlik
