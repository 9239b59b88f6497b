// vorlik: commands that describe their arguments.
//
// Index
//   - CommandArgs     the converted values a typed command receives
//   - CommandFunc     what a typed command runs
//   - command         declares a typed command from its signature
//   - commandValues   a host's own source of values for completion
//
// A typed command is a console function whose words the console converts and
// checks before the call: a bad word is reported with the line up to it and
// the function is not called. The signature is the parameters in order,
// separated by spaces, each NAME:KIND with optional parts after the kind:
//   (LIST)     enum: the names, separated by '|', or one word naming a source
//              of commandValues; string: a source for completion only
//   [LO..HI]   int and float: the range a value must lie in
//   =DEFAULT   the parameter is optional, with this value when left out
// Kinds: int, float, bool (1/0, true/false, on/off, yes/no), string (one
// word), enum, var (a registered variable's name), key (a key name: "w",
// "f1", "space", "mouse1", "wheelup", "kp_enter"), file (a plain file in the
// working folder or below it, reached by no link leading out). For example:
//   vorlik::command("give", "item:enum(items) count:int=1[1..99]", give,
//                   vorlik::CVarOptions().describe("gives the player an item"));
// Extended mode also shows the signature in a row above the prompt while the
// line names the command, and Tab completes an argument from its kind.
// Registrations, like variables, live until the process ends.
#pragma once

#include <vorlik/CVar.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlik {

// The values of one call, by parameter name; every parameter has one (a
// default when left out). The getters of a name that is not a parameter
// return 0, false and "".
class CommandArgs {
public:
    struct Value {
        std::string name, text; // the parameter's name; the word as given, or the default
        double number = 0.0;    // int, float and bool (1 or 0)
        bool given = false;     // typed on the line, not the default
    };

    int getInt(const std::string& name) const;
    float getFloat(const std::string& name) const;
    bool getBool(const std::string& name) const;
    const std::string& getString(const std::string& name) const; // any kind's text
    bool given(const std::string& name) const;                   // typed rather than defaulted
    const std::vector<Value>& values() const { return values_; } // in signature order

    explicit CommandArgs(std::vector<Value> values) : values_(std::move(values)) {}

private:
    const Value* find(const std::string& name) const;
    std::vector<Value> values_;
};

// Returns "" on success or an error text, which the console shows as a
// function's error ("Function 'give' Error: ...").
using CommandFunc = std::function<std::string(const CommandArgs& args)>;

// Declares the typed command `name`. The options are a function's
// (describe, remote, ...); their completion is replaced by the signature's.
// False, with nothing registered and the reason in *error when given, for a
// signature that does not parse, a default its own kind refuses, or a name
// already registered.
bool command(const std::string& name, const std::string& signature, CommandFunc run,
             const CVarOptions& options = CVarOptions(), std::string* error = nullptr);

// The values a source names, asked each time they are needed (so the list may
// change: the maps on disk, the items in a shop). Replaces an earlier source
// of the same name.
using CommandValuesFunc = std::function<std::vector<std::string>()>;
void commandValues(const std::string& source, CommandValuesFunc values);

// The signature as help and the row above the prompt show it
// ("give <item:enum> [count:int=1]"); "" for a name that is no typed command.
std::string commandSignature(const std::string& name);

} // namespace vorlik
