// The command language: show, assign, call. Tried strictly in this order.
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "registry/CVarInfo.h"
#include "language/Interpreter.h"
#include "language/Words.h"

namespace vorlik {

namespace {

const char* const kInvalidCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* const kInvalidFunction = "Syntax Error: invalid function name ('help' for help)";
const char* const kInvalidAssignment = "Syntax Error: invalid assignment ('help' for help)";

// With the console's case switch a name matches in any case; the variable's
// own name is then what its value line shows.
CVar* registered(const Console* console, const std::string& name) {
    TrieNode* leaf = console->features().namesIgnoreCase ? gCVarTrie.findLeafIgnoringCase(name)
                                                         : gCVarTrie.findLeaf(name);
    return leaf ? leaf->cvar : nullptr;
}

void showValue(Console* console, const std::string& name, CVar* variable) {
    const std::string& shown = console->features().namesIgnoreCase ? variable->name : name;
    std::string line = shown + ": " + cvarValueText(variable);
    console->addLine(line.c_str(), LINE_TEXT);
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

// The "=" of an assignment: the first one, or with the console's ';' switch
// the first one outside quotes (the same on a line without quotes).
std::size_t assignmentEquals(const Console* console) {
    const std::string& line = console->commandLine;
    return console->features().commandSeparators ? findOutsideQuotes(line, '=') : line.find('=');
}

void assign(Console* console, std::size_t equals) {
    std::string name = console->commandLine.substr(0, equals);
    std::string text = console->commandLine.substr(equals + 1);
    firstWord(name);
    CVar* variable = registered(console, name);
    if (variable && cvarReadOnly(variable)) {
        console->addLine(readOnlyLine(variable->name).c_str(), LINE_ERROR);
        return;
    }
    // A string takes the rest of the line; a number its first word.
    if (variable && variable->type == CVAR_STRING)
        text = stringValue(text);
    else
        firstWord(text);
    if (variable && cvarSetFromText(variable, text))
        showValue(console, name, variable);
    else
        console->addLine(kInvalidAssignment, LINE_ERROR);
}

// One command: the console's commandLine, by the rules in order.
void runCommand(Console* console) {
    const std::string& line = console->commandLine;
    if (CVar* whole = registered(console, line)) {
        if (whole->type == CVAR_FUNCTION)
            console->callFunction(whole);
        else
            showValue(console, line, whole);
        return;
    }

    std::size_t equals = assignmentEquals(console);
    if (equals != std::string::npos) {
        assign(console, equals);
        return;
    }

    std::size_t space = line.find(' ');
    if (space != std::string::npos) {
        CVar* function = registered(console, line.substr(0, space));
        if (function && function->type == CVAR_FUNCTION)
            console->callFunction(function);
        else
            console->addLine(kInvalidFunction, LINE_ERROR);
        return;
    }

    console->addLine(kInvalidCommand, LINE_ERROR);
}

} // namespace

void runCommandLine(Console* console, const std::string& line) {
    // Each command runs as if typed alone: it is the command line while it runs.
    // A function may delete the console (exit, quit): then nothing more runs.
    std::vector<std::string> commands;
    if (console->features().commandSeparators && line.find(';') != std::string::npos)
        commands = splitCommands(line);
    else
        commands.push_back(line);
    std::string typed = console->commandLine;
    for (const std::string& command : commands) {
        console->commandLine = command;
        runCommand(console);
        if (gConsole != console)
            return;
    }
    console->commandLine = typed;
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
    const char* error = function->value->func(&args);
    if (error && *error && gConsole == console) {
        std::string line = "Function '" + name + "' Error: " + error;
        console->addLine(line.c_str(), LINE_ERROR);
    }
}

std::string readOnlyLine(const std::string& name) {
    return "Error: " + name + " is read-only";
}

} // namespace vorlik
