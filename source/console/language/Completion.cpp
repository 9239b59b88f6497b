// Tab completion: extend the command line to the longest common prefix of the
// registered names that begin with it, listing them when there are several.
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "language/ArgumentCompletion.h"
#include "language/Completion.h"
#include "language/NameDistance.h"
#include "language/NameRanking.h"

#include <algorithm>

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

// Extended mode: a text no registered name begins with gets the names nearest
// to its first word. A first word that is a name, or begins one, is no typing
// slip: "cmd.rec a" calls cmd.rec, "console.blend = 0.5" assigns. With the
// case switch, case costs no edit.
void addDidYouMean(Console* console, const std::string& text, bool ignoreCase) {
    const std::string word = text.substr(0, text.find_first_of(" ="));
    if (word.empty() || gCVarTrie.find(word) ||
        (ignoreCase && !gCVarTrie.leavesStartingIgnoringCase(word).empty()))
        return;
    std::vector<std::string> names = closestNames(word, 3, 3, ignoreCase);
    if (names.empty())
        return;
    std::string line = "Did you mean: ";
    for (std::size_t i = 0; i < names.size(); ++i)
        line += (i ? ", " : "") + names[i];
    console->addLine(line.c_str(), LINE_TEXT);
}

// No name begins with the text as typed, some do in another case: as Tab
// completes, the text taking the names' case. A whole name is left as it is,
// as it would be in its own case.
std::string completeIgnoringCase(Console* console, const std::string& prefix,
                                 const std::vector<TrieNode*>& matches) {
    for (TrieNode* leaf : matches)
        if (leaf->name.size() == prefix.size())
            return prefix;
    if (matches.size() == 1)
        return matches[0]->cvar->name;
    addSuggestions(console, matches);
    const std::string& first = matches[0]->cvar->name;
    std::size_t n = first.size();
    for (TrieNode* leaf : matches) {
        std::size_t i = prefix.size();
        while (i < n && i < leaf->name.size() && foldCase(leaf->name[i]) == foldCase(first[i]))
            ++i;
        n = i;
    }
    return first.substr(0, n);
}

// The longest text every match begins with, its characters from the first.
std::string commonPrefix(const std::vector<TrieNode*>& matches, std::size_t from, bool ignoreCase) {
    const std::string& first = matches[0]->cvar->name;
    std::size_t n = first.size();
    for (TrieNode* leaf : matches) {
        std::size_t i = from;
        while (i < n && i < leaf->name.size() &&
               (ignoreCase ? foldCase(leaf->name[i]) == foldCase(first[i])
                           : leaf->name[i] == first[i]))
            ++i;
        n = i;
    }
    return first.substr(0, n);
}

// The names the word begins: in its own case, or with the case switch in any
// case when none begins with it as typed. Registry order.
std::vector<TrieNode*> prefixMatches(const std::string& word, bool ignoreCase, bool& anyCase) {
    anyCase = false;
    if (TrieNode* start = gCVarTrie.find(word))
        return gCVarTrie.collectLeaves(start);
    anyCase = ignoreCase;
    return ignoreCase ? gCVarTrie.leavesStartingIgnoringCase(word) : std::vector<TrieNode*>{};
}

// Extended mode's Tab on a first word: the names it begins complete as they
// always did. The list shows them, then the names with a part it begins
// (after '.' or '_'); only when there are none, the names holding it inside,
// then those holding its characters in order. A whole name is left as it is.
std::string completeRanked(Console* console, const LanguageSwitches& switches,
                           const std::string& word) {
    if (registeredName(word, switches.namesIgnoreCase))
        return word;
    bool anyCase = false;
    const std::vector<TrieNode*> prefixed = prefixMatches(word, switches.namesIgnoreCase, anyCase);
    std::vector<TrieNode*> sorted = prefixed;
    std::sort(sorted.begin(), sorted.end());
    std::vector<TrieNode*> listed;
    bool strong = false; // a prefix or word-start match is listed
    for (const RankedName& match : rankedNames(word, switches.namesIgnoreCase)) {
        // Names matching inside count only where none begins the word or a part of it.
        if (match.rank > MatchRank::WordStart && strong)
            break;
        strong = strong || match.rank <= MatchRank::WordStart;
        if (match.rank != MatchRank::Prefix ||
            std::binary_search(sorted.begin(), sorted.end(), match.leaf))
            listed.push_back(match.leaf);
    }
    if (listed.empty()) {
        if (switches.didYouMean)
            addDidYouMean(console, word, switches.namesIgnoreCase);
        return word;
    }
    if (listed.size() == 1)
        return listed[0]->cvar->name;
    addSuggestions(console, listed);
    return prefixed.empty() ? word : commonPrefix(prefixed, word.size(), anyCase);
}

} // namespace

std::string completePrefix(Console* console, const LanguageSwitches& switches,
                           const std::string& prefix) {
    std::string arguments = prefix;
    if (switches.argumentCompletion &&
        completeArgument(console, switches.namesIgnoreCase, arguments))
        return arguments; // the arguments of a function that completes its own
    if (switches.rankedMatching && !prefix.empty() &&
        prefix.find_first_of(" =") == std::string::npos)
        return completeRanked(console, switches, prefix);
    TrieNode* start = gCVarTrie.find(prefix);
    if (!start && switches.namesIgnoreCase) {
        std::vector<TrieNode*> matches = gCVarTrie.leavesStartingIgnoringCase(prefix);
        if (!matches.empty())
            return completeIgnoringCase(console, prefix, matches);
    }
    if (!start) {
        if (switches.didYouMean)
            addDidYouMean(console, prefix, switches.namesIgnoreCase);
        return prefix;
    }
    if (start->kind == NODE_LEAF || start->children.empty())
        return prefix;
    std::vector<TrieNode*> matches = gCVarTrie.collectLeaves(start);
    if (matches.empty())
        return prefix;
    if (matches.size() == 1)
        return matches[0]->cvar->name;
    addSuggestions(console, matches);

    // Single-child steps below the start node count the common prefix; the
    // characters come from the first match.
    std::size_t n = prefix.size();
    for (TrieNode* node = start; node->children.size() == 1; node = node->children[0])
        ++n;
    return matches[0]->cvar->name.substr(0, n);
}

} // namespace vorlik
