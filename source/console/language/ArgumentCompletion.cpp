// Tab after a function's name and a space: the function's own completion of
// its arguments (the argumentCompletion switch). The last word of the line is
// completed as names are: the one candidate, or the candidates listed and the
// word lengthened to what they share. On a line of several commands, the last one.
#include "registry/CVarInfo.h"
#include "language/Words.h"
#include "language/ArgumentCompletion.h"
#include "language/Language.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <algorithm>

namespace vorlik {

namespace {

CVarCompleteFunc completionOf(const std::string& name, bool ignoreCase) {
    CVar* function = registeredName(name, ignoreCase);
    if (!function || function->type != CVAR_FUNCTION || !function->value->info)
        return nullptr;
    return function->value->info->complete;
}

std::size_t sharedPrefix(const std::vector<std::string>& names, bool ignoreCase) {
    std::size_t n = names[0].size();
    for (const std::string& name : names) {
        std::size_t i = 0;
        while (i < n && i < name.size() &&
               (ignoreCase ? foldCase(name[i]) == foldCase(names[0][i]) : name[i] == names[0][i]))
            ++i;
        n = i;
    }
    return n;
}

bool beginsWith(const std::string& text, const std::string& prefix, bool ignoreCase) {
    if (!ignoreCase)
        return text.compare(0, prefix.size(), prefix) == 0;
    return text.size() >= prefix.size() &&
           foldCase(text.substr(0, prefix.size())) == foldCase(prefix);
}

// The candidates that begin with the partial word, each once. With the case
// switch, when none begins with it as typed, those that do in another case
// (a file name keeps its case: "c" finds "CaseFile.cfg" only when no name
// begins with "c" itself).
std::vector<std::string> matching(const std::vector<std::string>& all, const std::string& partial,
                                  bool ignoreCase) {
    std::vector<std::string> candidates;
    for (bool fold : {false, true}) {
        if (fold && (!ignoreCase || !candidates.empty()))
            break;
        for (const std::string& c : all)
            if (beginsWith(c, partial, fold) &&
                std::find(candidates.begin(), candidates.end(), c) == candidates.end())
                candidates.push_back(c);
    }
    return candidates;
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

bool completeArgument(Console* console, bool ignoreCase, std::string& text) {
    std::size_t begin = lastCommandStart(text);
    std::size_t space = text.find(' ', begin);
    if (space == std::string::npos)
        return false;
    CVarCompleteFunc complete = completionOf(text.substr(begin, space - begin), ignoreCase);
    if (!complete)
        return false;
    // Every space ends an argument, as the interpreter splits them.
    std::size_t lastSpace = text.rfind(' ');
    std::string partial = text.substr(lastSpace + 1);
    std::size_t index = std::count(text.begin() + space + 1, text.end(), ' ');

    std::vector<std::string> candidates = matching(complete(index, partial), partial, ignoreCase);
    if (candidates.empty())
        return true;
    if (candidates.size() > 1) {
        std::string line = "Suggestions: ";
        for (const std::string& c : candidates)
            line += c + ' ';
        console->addLine(line.c_str(), LINE_TEXT);
    }
    // Candidates found in another case share a prefix in any case.
    const bool folded = !beginsWith(candidates[0], partial, false);
    text =
        text.substr(0, lastSpace + 1) + candidates[0].substr(0, sharedPrefix(candidates, folded));
    return true;
}

} // namespace vorlik
