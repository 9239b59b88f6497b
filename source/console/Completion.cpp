// Tab completion: extend the command line to the longest common prefix of the
// registered names that begin with it, listing them when there are several.
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "CommandLine.h"

namespace vorlik {

namespace {

void addSuggestions(Console* console, const std::vector<TrieNode*>& matches) {
    std::string variables, functions;
    for (TrieNode* leaf : matches) {
        std::string& list = leaf->cvar->type == CVAR_FUNCTION ? functions : variables;
        list += leaf->cvar->name;
        list += ' ';
    }
    if (!variables.empty())
        console->addLine(("Suggestions: " + variables).c_str(), LINE_TEXT);
    if (!functions.empty()) {
        // Alone, the functions line carries the heading; otherwise it follows the variables.
        std::string line = variables.empty() ? "Suggestions: " + functions : functions;
        console->addLine(line.c_str(), LINE_FUNCTION);
    }
}

} // namespace

void Console::complete() {
    catchUp();
    if (extended && completeArgument(this, commandLine))
        return; // the arguments of a function that completes its own
    TrieNode* start = gCVarTrie.find(commandLine);
    if (!start || start->kind == NODE_LEAF || start->children.empty())
        return;
    std::vector<TrieNode*> matches = gCVarTrie.collectLeaves(start);
    if (matches.empty())
        return;
    if (matches.size() == 1) {
        commandLine = matches[0]->cvar->name;
        return;
    }
    addSuggestions(this, matches);

    // Single-child steps below the start node count the common prefix; the
    // characters come from the first match.
    std::size_t n = commandLine.size();
    for (TrieNode* node = start; node->children.size() == 1; node = node->children[0])
        ++n;
    commandLine = matches[0]->cvar->name.substr(0, n);
}

} // namespace vorlik
