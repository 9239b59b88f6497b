// vorlik: console variables and functions, and their persistence in "cvar.ini".
//
// Index
//   - CVarType, ConsoleFunc   the kinds of value a name can hold
//   - CVarOptions             description, bounds, flags, callback, completion
//   - CVar                    a handle: declare a name with a default, read and set it
//   - cvarExists, cvarSetFromText, cvarValueText   free operations on registered variables
//   - saveCVars, loadCVars    the file "cvar.ini" in the working directory
//
// The rule: the first declaration of a name registers one variable with the
// default; every later declaration (anywhere, even every frame) shares that
// variable's cell. The first declaration in code also gives the options and the
// default "reset" returns to, even when "cvar.ini" registered the name first.
// A handle never owns the registered value: destroying handles leaves it in
// place, and registered variables live until the process ends.
// Threads: declare, set, save and load on one thread (the console's). Any
// thread may read a variable it holds a handle to while that thread sets it:
// getInt, getFloat and getBool without a lock (the cell is one atomic word),
// getStringCopy under the one lock a string's text changes under. The rest
// (getString's reference among them) belongs to the console's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlik {

using CVarType = std::int32_t;
enum : CVarType {
    CVAR_INT = 1,      // a 32-bit signed integer
    CVAR_FLOAT = 2,    // a 32-bit float
    CVAR_STRING = 4,   // a text (3 stays unused: old files skip a record of type 3)
    CVAR_FUNCTION = 5, // a ConsoleFunc
};

// A console function gets the words that followed its name on the command line
// and returns "" on success or an error text, which it keeps alive itself (a
// string literal or a static buffer). Never null.
using ConsoleFunc = const char* (*)(std::vector<std::string>* args);

class CVar;
struct CVarInfo; // the registry's record of a name's options and text; internal

//-----------------------------------------------------------------------------
// Options given at the first declaration of a name
//-----------------------------------------------------------------------------

enum : unsigned {
    CVAR_READONLY = 1, // the console refuses assignments, reset and toggle; never saved,
                       // so the value is always the one code gives it
    CVAR_NOSAVE = 2,   // never written to "cvar.ini": each run starts from the default
    CVAR_MODIFIED = 4, // set by the registry once the value has changed since the process
                       // started (console, reset, cvarSetFromText; loading "cvar.ini" is not
                       // a change); read with CVar::modified()
    CVAR_REMOTE = 8,   // a function a remote client may call; without it a remote call is refused
    CVAR_LOCAL = 16,   // a variable a remote client may read but never assign
};

// Called after a variable's value has changed (from the console, "cvar.ini",
// reset or cvarSetFromText), once per change, with the value texts before and
// after. Never called when an assignment fails or leaves the value as it was.
using CVarChangeFunc =
    std::function<void(CVar& variable, const std::string& oldValue, const std::string& newValue)>;

// Tab completion of a console function's arguments: the candidates for the
// argument at `index` (0 the first) that begin with `partial`.
using CVarCompleteFunc =
    std::function<std::vector<std::string>(std::size_t index, const std::string& partial)>;

// Read at the first declaration of a name in code; later declarations ignore
// theirs, as they ignore their defaults. For example:
//   CVar speed("player.speed", 5.0f, CVarOptions().describe("Run speed, m/s").range(0, 20));
struct CVarOptions {
    std::string description; // shown by "find"
    bool bounded = false;    // numbers only: values outside [minimum, maximum] are clamped
    double minimum = 0.0, maximum = 0.0;
    unsigned flags = 0;        // CVAR_READONLY, CVAR_NOSAVE, CVAR_REMOTE, CVAR_LOCAL
    CVarChangeFunc onChange;   // variables: after each change
    CVarCompleteFunc complete; // functions: their arguments

    CVarOptions& describe(std::string text);     // the description
    CVarOptions& range(double lo, double hi);    // the bounds, in either order
    CVarOptions& readOnly();                     // adds CVAR_READONLY
    CVarOptions& noSave();                       // adds CVAR_NOSAVE
    CVarOptions& remote();                       // adds CVAR_REMOTE
    CVarOptions& localOnly();                    // adds CVAR_LOCAL
    CVarOptions& changed(CVarChangeFunc f);      // the change callback
    CVarOptions& completion(CVarCompleteFunc f); // the argument completion
};

// The storage cell that all handles of one name share. Code reads the value
// through a handle (getInt, getFloat: from any thread); the rest is the
// registry's and changes only through it.
struct CVarCell {
    union {
        std::int32_t i;
        float f;
        ConsoleFunc func;
    };
    CVarInfo* info = nullptr; // options and a string's text; null for a plain number or function
    union {
        std::int32_t i;
        float f;
    } initial = {0};        // the default of the first declaration in code (reset)
    std::uint8_t state = 0; // CELL_DECLARED, CELL_MODIFIED (registry-internal bits)
    CVarCell() : i(0) {}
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
    CVar(const std::string& name, ConsoleFunc f);          // declares a console function
    CVar(const std::string& name, const char* def);        // declares a string variable
    CVar(const std::string& name, const std::string& def); // likewise
    // The same with options, which only the first declaration in code applies.
    CVar(const std::string& name, int def, const CVarOptions& options);
    CVar(const std::string& name, float def, const CVarOptions& options);
    CVar(const std::string& name, double def, const CVarOptions& options);
    CVar(const std::string& name, ConsoleFunc f, const CVarOptions& options);
    CVar(const std::string& name, const char* def, const CVarOptions& options);
    CVar(const std::string& name, const std::string& def, const CVarOptions& options);
    CVar(const CVar& other); // same name and type, a new cell of its own
    CVar& operator=(const CVar&) = delete;
    ~CVar(); // frees the cell only when unbound

    // Attach an unbound handle to the registered variable of this name,
    // registering it with the default first if the name is new. Once per handle.
    void bind(const std::string& name, int def);
    void bind(const std::string& name, float def);
    void bind(const std::string& name, ConsoleFunc f);
    void bind(const std::string& name, const std::string& def);

    std::int32_t getInt() const; // the cell as an integer, whatever the type; any thread
    float getFloat() const;      // the cell as a float, whatever the type; any thread
    bool getBool() const;        // the value is not zero (a float's as a float); any thread
    const std::string& getString() const; // a string variable's text; "" for the other types
    std::string getStringCopy() const;    // the same text copied, from any thread

    const std::string& description() const; // "" when none was given
    unsigned flags() const; // CVAR_READONLY, CVAR_NOSAVE, CVAR_MODIFIED, CVAR_REMOTE, CVAR_LOCAL
    bool modified() const { return (flags() & CVAR_MODIFIED) != 0; } // changed since start
    void onChange(CVarChangeFunc f); // adds a change callback to the name; register it once

    // Set from text. Only a text that is wholly a number of this kind is
    // accepted; anything else leaves the cell as it was and returns false.
    bool parseInt(const std::string& text); // optional sign and decimal digits, 32-bit range
    bool
    parseFloat(const std::string& text); // a finite number, as strtod reads it, within float range

    std::string intText() const;   // "%d"
    std::string floatText() const; // "%f", six decimals, never an exponent

private:
    void bindCell(const std::string& name);
    void declare(const std::string& name, CVarType kind, const CVarCell& def,
                 const std::string* text, const CVarOptions* options);
};

bool cvarExists(const std::string& name); // a leaf of exactly this name is registered
// By type, within the bounds (clamped), calling the change callbacks; false
// for functions and bad text. A string variable takes the text as it is.
bool cvarSetFromText(CVar* variable, const std::string& text);
std::string cvarValueText(CVar* variable); // "%d", "%f" or the text; "" for functions

// Rewrites "cvar.ini" in the working directory with every integer, float and
// string variable, in registry order, except those marked CVAR_NOSAVE or
// CVAR_READONLY. The file is replaced whole: a save that cannot complete
// leaves the previous file as it was. Reports nothing.
void saveCVars();

// Reads "cvar.ini" from the working directory, declaring and setting each
// variable it lists. A missing file loads nothing; reading stops at the first
// record whose type is not a number. Reports nothing.
void loadCVars();

} // namespace vorlik
