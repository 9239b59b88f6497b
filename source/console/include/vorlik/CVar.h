// vorlik: console variables and functions, and their persistence in "cvar.ini".
//
// Index
//   - CVarType, ConsoleFunc   the three kinds of value a name can hold
//   - CVar                    a handle: declare a name with a default, read and set it
//   - cvarExists, cvarSetFromText, cvarValueText   free operations on registered variables
//   - saveCVars, loadCVars    the file "cvar.ini" in the working directory
//
// The rule: the first declaration of a name registers one variable with the
// default; every later declaration (anywhere, even every frame) shares that
// variable's cell. A handle never owns the registered value: destroying handles
// leaves it in place, and registered variables live until the process ends.
// Single-threaded: no locking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlik {

using CVarType = std::int32_t;
enum : CVarType {
    CVAR_INT = 1,      // a 32-bit signed integer
    CVAR_FLOAT = 2,    // a 32-bit float
    CVAR_FUNCTION = 5, // a ConsoleFunc
};

// A console function gets the words that followed its name on the command line
// and returns "" on success or an error text, which it keeps alive itself (a
// string literal or a static buffer). Never null.
using ConsoleFunc = const char* (*)(std::vector<std::string>* args);

// The storage cell that all handles of one name share.
union CVarCell {
    std::int32_t i;
    float f;
    ConsoleFunc func;
};

class CVar {
public:
    std::string name; // the full name
    CVarType type;    // the registered type, fixed by the first declaration
    CVarCell* value;  // the shared cell (or the handle's own, while unbound)
    bool bound;       // false only between CVar() and bind()

    CVar();                                    // unbound float handle with a zero cell of its own
    CVar(const std::string& name, int def);    // declares an integer
    CVar(const std::string& name, float def);  // declares a float
    CVar(const std::string& name, double def); // declares a float (the literal 1.0 reads naturally)
    CVar(const std::string& name, ConsoleFunc f); // declares a console function
    CVar(const CVar& other);                      // same name and type, a new cell of its own
    CVar& operator=(const CVar&) = delete;
    ~CVar(); // frees the cell only when unbound

    // Attach an unbound handle to the registered variable of this name,
    // registering it with the default first if the name is new. Once per handle.
    void bind(const std::string& name, int def);
    void bind(const std::string& name, float def);
    void bind(const std::string& name, ConsoleFunc f);

    std::int32_t getInt() const { return value->i; } // the cell as an integer, whatever the type
    float getFloat() const { return value->f; }      // the cell as a float, whatever the type

    // Set from text. Only a text that is wholly a number of this kind is
    // accepted; anything else leaves the cell as it was and returns false.
    bool parseInt(const std::string& text); // optional sign and decimal digits, 32-bit range
    bool
    parseFloat(const std::string& text); // a finite number, as strtod reads it, within float range

    std::string intText() const;   // "%d"
    std::string floatText() const; // "%f", six decimals, never an exponent

private:
    void bindCell(const std::string& name);
};

bool cvarExists(const std::string& name); // a leaf of exactly this name is registered
bool cvarSetFromText(CVar* variable,
                     const std::string& text); // by type; false for functions and bad text
std::string cvarValueText(CVar* variable);     // "%d" or "%f" text; "" for functions

// Rewrites "cvar.ini" in the working directory with every integer and float
// variable, in registry order. The file is replaced whole: a save that cannot
// complete leaves the previous file as it was. Reports nothing.
void saveCVars();

// Reads "cvar.ini" from the working directory, declaring and setting each
// variable it lists. A missing file loads nothing; reading stops at the first
// record whose type is not a number. Reports nothing.
void loadCVars();

} // namespace vorlik
