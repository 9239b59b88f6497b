// What the registry keeps about a name beyond its value: options, a string's
// text, the change callbacks. Internal to the library.
#pragma once

#include <vorlik/CVar.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vorlik {

struct CVarInfo {
    std::string description;
    bool bounded = false;
    double minimum = 0.0, maximum = 0.0;
    unsigned flags = 0; // CVAR_READONLY, CVAR_NOSAVE
    std::vector<CVarChangeFunc> callbacks;
    CVarCompleteFunc complete; // a function's argument completion
    std::string text;          // a string variable's value
    std::string initialText;   // its default from code
};

enum : std::uint8_t {
    CELL_DECLARED = 1, // a declaration in code has been seen (the loader's does not count)
    CELL_MODIFIED = 2, // changed since the process started
    CELL_DEFAULT = 4,  // `initial` (or initialText) holds a default that reset can use
};

// Held while a string variable's text changes and while any thread copies it.
std::mutex& cvarTextLock();

// The variable's info, made on first use. Lives as long as the variable.
CVarInfo& cvarInfo(CVar* variable);

// cvarSetFromText, with the modified mark only when `modifies` (the loader's
// values are where a run starts, not changes).
bool cvarAssign(CVar* variable, const std::string& text, bool modifies);

// The value within the variable's bounds (a change like any other, but no
// mark: for the first declaration's bounds over a loaded value).
void cvarClamp(CVar* variable);

// Back to the default of the first declaration in code; false when there is none.
bool cvarReset(CVar* variable);

bool cvarReadOnly(const CVar* variable);
bool cvarSaved(const CVar* variable); // not CVAR_NOSAVE nor CVAR_READONLY

// The value token of a string record: bytes outside 33..126 and the backslash
// as "\" and two hex digits; the empty text as a lone "\".
std::string cvarEscape(const std::string& text);
bool cvarUnescape(const std::string& token, std::string* text); // false for a damaged escape

// loadCVars, returning the line the console shows when "cvar.ini" was refused
// (a pipe or a device there), or null.
const char* loadCVarsReporting();

} // namespace vorlik
