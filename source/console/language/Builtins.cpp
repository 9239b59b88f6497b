// The console functions every console has: "help", "exit" and "quit".
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "language/Language.h"
#include "language/TypedCommand.h"

#include <algorithm>
#include <cstdlib>

namespace vorlik {

namespace {

const char* const kNoParameters = "this takes no parameters!";
const char* const kBanner = "----------------- HELP -----------------";

void helpLine(const std::string& line) {
    gConsole->addLine(line.c_str(), LINE_TEXT);
}

// What a function's line in the help says: its description, which begins
// with how it is written, or else its name.
std::string commandLine(const CVar& function) {
    if (const Signature* signature = typedSignature(&function)) {
        const std::string written = "  " + signatureText(function.name, *signature);
        return function.description().empty() ? written : written + ": " + function.description();
    }
    if (!function.description().empty())
        return "  " + function.description();
    if (function.name == "help")
        return "  help: this text";
    if (function.name == "exit" || function.name == "quit")
        return "  " + function.name + ": saves the variables and ends the program";
    return "  " + function.name;
}

// Every registered function by name, a line each: the built-ins and the host's.
void commandLines() {
    std::vector<const CVar*> functions;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode()))
        if (leaf->cvar->type == CVAR_FUNCTION)
            functions.push_back(leaf->cvar);
    std::sort(functions.begin(), functions.end(),
              [](const CVar* a, const CVar* b) { return a->name < b->name; });
    helpLine("Commands:");
    for (const CVar* function : functions)
        helpLine(commandLine(*function));
}

// Extended mode's help: the same on every host, so it names no key or
// pointer of one; the host's own text says what is its.
void extendedHelp() {
    helpLine("");
    helpLine(kBanner);
    const std::string& own = gConsole->helpText();
    for (std::size_t at = 0; !own.empty() && at <= own.size();) {
        const std::size_t end = std::min(own.find('\n', at), own.size());
        helpLine(own.substr(at, end - at));
        at = end + 1;
    }
    helpLine("Showing a value: NAME; setting it: NAME = VALUE (values are saved in cvar.ini)");
    helpLine("Calling a function: NAME ARGUMENT ...; ';' separates commands on one line");
    helpLine("Tab completes a name or lists the names that begin with it");
    helpLine("Up and Down recall earlier commands, Ctrl-R searches them");
    commandLines();
    helpLine(kBanner);
}

// Extended mode's "help NAME": how the command is written (a typed command's
// signature) and its description.
const char* nameHelp(const std::string& name) {
    static std::string error;
    CVar* found = registeredName(name, Language::running().namesIgnoreCase);
    if (!found) {
        error = "no command or variable '" + name + "'";
        return error.c_str();
    }
    const Signature* signature = typedSignature(found);
    helpLine(signature ? signatureText(found->name, *signature) : found->name);
    if (!found->description().empty())
        helpLine("  " + found->description());
    return "";
}

} // namespace

void registerBuiltins() {
    // Temporary handles: the registry keeps the registrations.
    CVar("help", helpFunction, CVarOptions().remote());
    CVar("exit", exitFunction);
    CVar("quit", exitFunction);
}

const char* helpFunction(std::vector<std::string>* args) {
    const bool extended = gConsole && gConsole->features().extendedBuiltins;
    if (extended && args->size() == 1 && !(*args)[0].empty())
        return nameHelp((*args)[0]);
    if (!args->empty())
        return kNoParameters;
    if (extended) {
        extendedHelp();
        return "";
    }
    static const char* const kHelp[] = {
        "",
        "----------------- HELP -----------------",
        "~ key to open and close console",
        "hit [TAB] to see the available commands and functions",
        "Functions are shown and green and variables in yellow",
        "Hit [ENTER] input any commands as shown below",
        "Setting a value: [command] = value",
        "Getting a value: [command]",
        "NOTE: changes to values are permanent (they are saved automatically)",
        "Functions: [function] [arg1] [arg2] ...",
        "Entering just the function name will give a description",
        "History: Up and Down arrow keys move through history",
        "Tab Completion: TAB does tab completion and makes suggestions...",
        "Scrolling: Scroll the text by left clicking while moving the mouse",
        "----------------- HELP -----------------",
    };
    if (gConsole)
        for (const char* line : kHelp)
            gConsole->addLine(line, LINE_TEXT); // the same line print("%s") would make
    return "";
}

const char* exitFunction(std::vector<std::string>* args) {
    if (!args->empty())
        return kNoParameters;
    delete gConsole; // writes "cvar.ini" and clears gConsole
    std::exit(0);
}

} // namespace vorlik
