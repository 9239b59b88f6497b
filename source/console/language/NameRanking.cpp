// Ranked matching: one pass over the registry, each name classified by the
// cheapest test that decides it, the matches sorted by rank and recency.
#include "language/NameRanking.h"

#include <vorlik/CVarTrie.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace vorlik {

namespace {

// Commands run on the console's thread only, one console at a time.
std::unordered_map<std::string, std::uint64_t> gLastUse;
std::uint64_t gUseClock = 0;

char fold(char c, bool ignoreCase) {
    return ignoreCase ? foldCase(c) : c;
}

bool sameAt(const std::string& name, std::size_t at, const std::string& word, bool ignoreCase) {
    if (at + word.size() > name.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (fold(name[at + i], ignoreCase) != fold(word[i], ignoreCase))
            return false;
    return true;
}

bool isSubsequence(const std::string& name, const std::string& word, bool ignoreCase) {
    std::size_t i = 0;
    for (std::size_t j = 0; i < word.size() && j < name.size(); ++j)
        if (fold(name[j], ignoreCase) == fold(word[i], ignoreCase))
            ++i;
    return i == word.size();
}

struct Ranked {
    TrieNode* leaf;
    MatchRank rank;
    std::uint64_t lastUse; // 0: never
};

std::uint64_t lastUse(const std::string& name) {
    if (gLastUse.empty())
        return 0;
    auto it = gLastUse.find(name);
    return it == gLastUse.end() ? 0 : it->second;
}

} // namespace

MatchRank matchRank(const std::string& name, const std::string& word, bool ignoreCase) {
    if (sameAt(name, 0, word, ignoreCase))
        return MatchRank::Prefix;
    MatchRank best = MatchRank::None;
    for (std::size_t at = 1; at + word.size() <= name.size(); ++at) {
        if (!sameAt(name, at, word, ignoreCase))
            continue;
        if (name[at - 1] == '.' || name[at - 1] == '_')
            return MatchRank::WordStart;
        best = MatchRank::Substring;
    }
    if (best == MatchRank::None && word.size() >= kSubsequenceFrom &&
        isSubsequence(name, word, ignoreCase))
        best = MatchRank::Subsequence;
    return best;
}

std::vector<RankedName> rankedNames(const std::string& word, bool ignoreCase) {
    const std::vector<TrieNode*> leaves = gCVarTrie.collectLeaves(gCVarTrie.rootNode());
    std::vector<Ranked> matches;
    std::size_t fuzzy = 0; // names that hold the word's characters anywhere, in order
    for (TrieNode* leaf : leaves) {
        const MatchRank rank = matchRank(leaf->name, word, ignoreCase);
        if (rank != MatchRank::None)
            matches.push_back({leaf, rank, lastUse(leaf->name)});
        if (word.size() < kSubsequenceFrom &&
            (rank != MatchRank::None || isSubsequence(leaf->name, word, ignoreCase)))
            ++fuzzy;
    }
    // A short word inside half the names is noise there: only its starts count.
    if (word.size() < kSubsequenceFrom && 2 * fuzzy >= leaves.size())
        matches.erase(std::remove_if(matches.begin(), matches.end(),
                                     [](const Ranked& r) { return r.rank > MatchRank::WordStart; }),
                      matches.end());
    std::stable_sort(matches.begin(), matches.end(), [](const Ranked& a, const Ranked& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.lastUse > b.lastUse;
    });
    std::vector<RankedName> names;
    names.reserve(matches.size());
    for (const Ranked& r : matches)
        names.push_back({r.leaf, r.rank});
    return names;
}

void noteNameUsed(const std::string& name) {
    gLastUse[name] = ++gUseClock;
}

void forgetNameUse() {
    gLastUse.clear();
    gUseClock = 0;
}

} // namespace vorlik
