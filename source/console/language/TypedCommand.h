// Typed commands: signatures parsed once, words converted and checked before
// the call, the signature row and the completion of values. Internal to the
// library; the public side is <vorlik/Command.h>.
#pragma once

#include <vorlik/Command.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

class CVar;

enum class ParameterKind { Int, Float, Bool, String, Enum, Variable, Key, File };

struct Parameter {
    std::string name;
    ParameterKind kind = ParameterKind::String;
    std::vector<std::string> names; // enum: the fixed names
    std::string source;             // enum, string: the name of a commandValues source
    bool bounded = false;           // int, float: [minimum, maximum]
    double minimum = 0.0, maximum = 0.0;
    bool optional = false; // has a default
    std::string fallback;  // the default's text
};

using Signature = std::vector<Parameter>;

// Parses "NAME:KIND(LIST)[LO..HI]=DEFAULT ...". False with the reason when it
// does not parse, a name repeats, a required parameter follows an optional
// one, or a default is refused by its own parameter.
bool parseSignature(const std::string& text, Signature* out, std::string* error);

// A word refused: the byte where it starts in the command's text (the name
// at 0, the words after it split at every space) and the line reporting it.
struct ArgumentError {
    std::size_t column = 0;
    std::string line;
};

// The words after the command's name as the interpreter split them (empty
// words, from doubled spaces, are skipped) converted in signature order,
// defaults filling the optional ones left out. False, with the error, at the
// first word refused, a required parameter missing or a word too many.
bool convertArguments(const std::string& name, const Signature& signature,
                      const std::vector<std::string>& words,
                      std::vector<CommandArgs::Value>* values, ArgumentError* error);

// "give <item:enum> [count:int=1]"; the parameter at `marked` between '*'s
// and its choices or range after the signature.
std::string signatureText(const std::string& name, const Signature& signature, int marked = -1);

// The candidates for a parameter's value that begin with `partial`.
std::vector<std::string> parameterValues(const Parameter& parameter, const std::string& partial);

// The signature of a registered function when it is a typed command, else null.
const Signature* typedSignature(const CVar* function);

// The row above the prompt: the signature of the typed command the last
// command of `line` names, marking the argument the cursor (a byte of
// `line`) stands in; "" when it names none, and for a line past 1 KiB.
std::string signatureRow(const std::string& line, std::size_t cursor, bool ignoreCase);

// While one lives, `function` is the function being called on this thread:
// the one entry every typed command shares finds its command through it.
class CallingFunction {
public:
    explicit CallingFunction(CVar* function);
    ~CallingFunction();
    CallingFunction(const CallingFunction&) = delete;
    CallingFunction& operator=(const CallingFunction&) = delete;

private:
    CVar* outer_;
};

} // namespace vorlik
