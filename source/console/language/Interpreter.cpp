// The command language: show, assign, call. Tried strictly in this order.
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "registry/CVarInfo.h"
#include "language/Aliases.h"
#include "language/Interpreter.h"
#include "language/NameRanking.h"
#include "language/Origins.h"
#include "language/RemoteOrigin.h"
#include "language/TypedCommand.h"
#include "language/Words.h"

namespace vorlik {

namespace {

const char* const kInvalidCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* const kInvalidFunction = "Syntax Error: invalid function name ('help' for help)";
const char* const kInvalidAssignment = "Syntax Error: invalid assignment ('help' for help)";

// One command on its way through the rules: the text, and how names match.
struct Command {
    Console* console;
    const LanguageSwitches& switches;
    const std::string& text;

    // A name found here is a name used: ranked completion offers it first.
    CVar* registered(const std::string& name) const {
        CVar* variable = registeredName(name, switches.namesIgnoreCase);
        if (variable && switches.rankedMatching)
            noteNameUsed(variable->name);
        return variable;
    }
    void error(const char* line) const { console->addLine(line, LINE_ERROR); }
};

// With the case switch the variable's own name is what its value line shows,
// else the name as typed.
void showValue(const Command& c, const std::string& name, CVar* variable) {
    const std::string& shown = c.switches.namesIgnoreCase ? variable->name : name;
    std::string line = shown + ": " + cvarValueText(variable);
    c.console->addLine(line.c_str(), LINE_TEXT);
}

void call(const Command& c, CVar* function) {
    std::vector<std::string> args = functionArguments(c.text);
    callFunction(c.console, function, args);
}

} // namespace

std::string firstWord(std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(0, start);
    std::size_t space = text.find(' ');
    if (space != std::string::npos)
        text.erase(space);
    return text;
}

namespace {

// The "=" of an assignment: the first one, or with the ';' switch the first
// one outside quotes (the same on a line without quotes).
std::size_t assignmentEquals(const Command& c) {
    return c.switches.commandSeparators ? findOutsideQuotes(c.text, '=') : c.text.find('=');
}

void assign(const Command& c, std::size_t equals) {
    std::string name = c.text.substr(0, equals);
    std::string text = c.text.substr(equals + 1);
    firstWord(name);
    CVar* variable = c.registered(name);
    if (variable && cvarReadOnly(variable)) {
        c.error(readOnlyLine(variable->name).c_str());
        return;
    }
    if (variable) {
        const std::string refused = assignRefused(variable);
        if (!refused.empty()) {
            c.error(refused.c_str());
            return;
        }
    }
    // A string takes the rest of the line; a number its first word.
    if (variable && variable->type == CVAR_STRING)
        text = stringValue(text);
    else
        firstWord(text);
    if (variable && cvarSetFromText(variable, text))
        showValue(c, name, variable);
    else
        c.error(kInvalidAssignment);
}

// One command, by the rules in order.
void runCommand(const Command& c) {
    if (runAlias(c.console, c.switches, c.text))
        return;
    if (CVar* whole = c.registered(c.text)) {
        if (whole->type == CVAR_FUNCTION)
            call(c, whole);
        else
            showValue(c, c.text, whole);
        return;
    }

    std::size_t equals = assignmentEquals(c);
    if (equals != std::string::npos) {
        assign(c, equals);
        return;
    }

    std::size_t space = c.text.find(' ');
    if (space != std::string::npos) {
        CVar* function = c.registered(c.text.substr(0, space));
        if (function && function->type == CVAR_FUNCTION)
            call(c, function);
        else
            c.error(kInvalidFunction);
        return;
    }

    c.error(kInvalidCommand);
}

} // namespace

void runCommandLine(Console* console, const LanguageSwitches& switches, const std::string& line) {
    // A function may delete the console (exit, quit): then nothing more runs.
    if (!switches.commandSeparators || line.find(';') == std::string::npos) {
        runCommand(Command{console, switches, line});
        return;
    }
    for (const std::string& command : splitCommands(line)) {
        runCommand(Command{console, switches, command});
        if (gConsole != console)
            return;
    }
}

std::vector<std::string> functionArguments(const std::string& line) {
    // Every space ends an argument; what is left at the end counts if not empty.
    std::vector<std::string> args;
    std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return args;
    std::size_t start = space + 1, next;
    while ((next = line.find(' ', start)) != std::string::npos) {
        args.push_back(line.substr(start, next - start));
        start = next + 1;
    }
    if (start < line.size())
        args.push_back(line.substr(start));
    return args;
}

void callFunction(Console* console, CVar* function, std::vector<std::string>& args) {
    // The function may delete this console (exit, quit): touch nothing of it
    // unless it returns. Copy the name first.
    std::string name = function->name;
    const std::string refused = callRefused(function);
    if (!refused.empty()) {
        console->addLine(refused.c_str(), LINE_ERROR);
        return;
    }
    const char* error;
    {
        CallingFunction calling(function); // how a typed command finds its signature
        error = function->value->func(&args);
    }
    if (error && *error && gConsole == console) {
        std::string line = "Function '" + name + "' Error: " + error;
        console->addLine(line.c_str(), LINE_ERROR);
    }
}

std::string readOnlyLine(const std::string& name) {
    return "Error: " + name + " is read-only";
}

} // namespace vorlik
