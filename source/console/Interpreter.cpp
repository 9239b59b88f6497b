// The command language: show, assign, call. Tried strictly in this order.
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

namespace vorlik {

namespace {

const char* const kInvalidCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* const kInvalidFunction = "Syntax Error: invalid function name ('help' for help)";
const char* const kInvalidAssignment = "Syntax Error: invalid assignment ('help' for help)";

CVar* registered(const std::string& name) {
    TrieNode* leaf = gCVarTrie.findLeaf(name);
    return leaf ? leaf->cvar : nullptr;
}

void showValue(Console* console, const std::string& name, CVar* variable) {
    std::string line = name + ": " + cvarValueText(variable);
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

void Console::execute() {
    catchUp();
    // The echo comes first, for every line: it is what the history recalls.
    addLine(commandLine.c_str(), LINE_COMMAND | LINE_HIDDEN);

    if (CVar* whole = registered(commandLine)) {
        if (whole->type == CVAR_FUNCTION)
            callFunction(whole);
        else
            showValue(this, commandLine, whole);
        return;
    }

    std::size_t equals = commandLine.find('=');
    if (equals != std::string::npos) {
        std::string name = commandLine.substr(0, equals);
        std::string text = commandLine.substr(equals + 1);
        firstWord(name);
        firstWord(text);
        CVar* variable = registered(name);
        if (variable && cvarSetFromText(variable, text))
            showValue(this, name, variable);
        else
            addLine(kInvalidAssignment, LINE_ERROR);
        return;
    }

    std::size_t space = commandLine.find(' ');
    if (space != std::string::npos) {
        CVar* function = registered(commandLine.substr(0, space));
        if (function && function->type == CVAR_FUNCTION)
            callFunction(function);
        else
            addLine(kInvalidFunction, LINE_ERROR);
        return;
    }

    addLine(kInvalidCommand, LINE_ERROR);
}

void Console::callFunction(CVar* function) {
    // Every space ends an argument; what is left at the end counts if not empty.
    std::vector<std::string> args;
    std::size_t space = commandLine.find(' ');
    if (space != std::string::npos) {
        std::string rest = commandLine.substr(space + 1);
        std::size_t next;
        while ((next = rest.find(' ')) != std::string::npos) {
            args.push_back(rest.substr(0, next));
            rest.erase(0, next + 1);
        }
        if (!rest.empty())
            args.push_back(rest);
    }
    // The function may delete this console (exit, quit): touch nothing of it
    // unless it returns. Copy the name first.
    std::string name = function->name;
    const char* error = function->value->func(&args);
    if (error && *error) {
        std::string line = "Function '" + name + "' Error: " + error;
        addLine(line.c_str(), LINE_ERROR);
    }
}

} // namespace vorlik
