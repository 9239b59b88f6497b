// The console functions every console has: "help", "exit", "quit" and "add".
#include <vorlik/Console.h>

#include <cstdlib>

namespace vorlik {

namespace {
const char* const kNoParameters = "this takes no parameters!";
}

void registerBuiltins() {
    // Temporary handles: the registry keeps the registrations.
    CVar("help", helpFunction, CVarOptions().remote());
    CVar("exit", exitFunction);
    CVar("quit", exitFunction);
    CVar("add", addFunction, CVarOptions().remote());
}

const char* helpFunction(std::vector<std::string>* args) {
    if (!args->empty())
        return kNoParameters;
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

const char* addFunction(std::vector<std::string>* args) {
    if (args->empty())
        return "Enter any number of digits (can be floats) separated by spaces and they will be "
               "added!";
    float sum = 0.0f;
    for (const std::string& arg : *args) {
        // The longest leading number, after white space; no number counts as 0.
        // strtof reads what scanf's "%f" reads, and is defined for overflow too.
        sum += std::strtof(arg.c_str(), nullptr);
    }
    if (gConsole)
        gConsole->print("Sum: %f\n", static_cast<double>(sum));
    return "";
}

} // namespace vorlik
