// Tab after a function's name and a space: the function's own completion of
// its arguments (the argumentCompletion switch). The last word of the line is
// completed as names are: the one candidate, or the candidates listed and the
// word lengthened to what they share. On a line of several commands, the last one.
#include "registry/CVarInfo.h"
#include "language/Words.h"
#include "language/ArgumentCompletion.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <algorithm>

namespace vorlik {

namespace {

CVarCompleteFunc completionOf(const std::string& name) {
    TrieNode* leaf = gCVarTrie.findLeaf(name);
    if (!leaf || leaf->cvar->type != CVAR_FUNCTION || !leaf->cvar->value->info)
        return nullptr;
    return leaf->cvar->value->info->complete;
}

std::size_t sharedPrefix(const std::vector<std::string>& names) {
    std::size_t n = names[0].size();
    for (const std::string& name : names) {
        std::size_t i = 0;
        while (i < n && i < name.size() && name[i] == names[0][i])
            ++i;
        n = i;
    }
    return n;
}

} // namespace

// The last command of a line of several: where its first word starts.
std::size_t lastCommandStart(const std::string& text) {
    std::size_t start = 0;
    for (std::size_t cut; (cut = findOutsideQuotes(text.substr(start), ';')) != std::string::npos;)
        start += cut + 1;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return start;
}

bool completeArgument(Console* console, std::string& text) {
    std::size_t begin = lastCommandStart(text);
    std::size_t space = text.find(' ', begin);
    if (space == std::string::npos)
        return false;
    CVarCompleteFunc complete = completionOf(text.substr(begin, space - begin));
    if (!complete)
        return false;
    // Every space ends an argument, as the interpreter splits them.
    std::size_t lastSpace = text.rfind(' ');
    std::string partial = text.substr(lastSpace + 1);
    std::size_t index = std::count(text.begin() + space + 1, text.end(), ' ');

    std::vector<std::string> candidates;
    for (const std::string& c : complete(index, partial))
        if (c.compare(0, partial.size(), partial) == 0 &&
            std::find(candidates.begin(), candidates.end(), c) == candidates.end())
            candidates.push_back(c);
    if (candidates.empty())
        return true;
    if (candidates.size() > 1) {
        std::string line = "Suggestions: ";
        for (const std::string& c : candidates)
            line += c + ' ';
        console->addLine(line.c_str(), LINE_TEXT);
    }
    text = text.substr(0, lastSpace + 1) + candidates[0].substr(0, sharedPrefix(candidates));
    return true;
}

} // namespace vorlik
