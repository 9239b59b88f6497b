// Ranked matching: one pass over a flat copy of the registry's names (made
// again only when names were added, as none is ever taken out), each name
// classified by the cheapest test that decides it, the matches sorted by rank
// and recency.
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

struct Entry {
    TrieNode* leaf;
    std::string folded; // the name in lower case, for matching in any case
};

// The registry's leaves in walk order. Walking the trie costs as much as the
// matching itself; the copy is kept while the registry has the same leaves.
const std::vector<Entry>& registryNames() {
    static std::vector<Entry> names;
    static const TrieNode* root = nullptr;
    static std::size_t leaves = 0;
    TrieNode* now = gCVarTrie.rootNode();
    if (now != root || gCVarTrie.leaves != leaves || names.empty()) {
        names.clear();
        for (TrieNode* leaf : gCVarTrie.collectLeaves(now))
            names.push_back({leaf, foldCase(leaf->name)});
        root = now;
        leaves = gCVarTrie.leaves;
    }
    return names;
}

bool isSubsequence(const std::string& name, const std::string& word) {
    std::size_t i = 0;
    for (std::size_t j = 0; i < word.size() && j < name.size(); ++j)
        if (name[j] == word[i])
            ++i;
    return i == word.size();
}

// Both texts already in the case they are compared in.
MatchRank rankOf(const std::string& name, const std::string& word) {
    if (name.compare(0, word.size(), word) == 0)
        return MatchRank::Prefix;
    MatchRank best = MatchRank::None;
    for (std::size_t at = name.find(word, 1); at != std::string::npos;
         at = name.find(word, at + 1)) {
        if (name[at - 1] == '.' || name[at - 1] == '_')
            return MatchRank::WordStart;
        best = MatchRank::Substring;
    }
    if (best == MatchRank::None && word.size() >= kSubsequenceFrom && isSubsequence(name, word))
        best = MatchRank::Subsequence;
    return best;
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
    return ignoreCase ? rankOf(foldCase(name), foldCase(word)) : rankOf(name, word);
}

std::vector<RankedName> rankedNames(const std::string& typed, bool ignoreCase) {
    const std::vector<Entry>& all = registryNames();
    const std::string word = ignoreCase ? foldCase(typed) : typed;
    const bool shortWord = word.size() < kSubsequenceFrom;
    std::vector<Ranked> matches;
    std::size_t fuzzy = 0; // names that hold the word's characters anywhere, in order
    for (const Entry& entry : all) {
        const std::string& name = ignoreCase ? entry.folded : entry.leaf->name;
        const MatchRank rank = rankOf(name, word);
        if (rank != MatchRank::None)
            matches.push_back({entry.leaf, rank, lastUse(entry.leaf->name)});
        if (shortWord && (rank != MatchRank::None || isSubsequence(name, word)))
            ++fuzzy;
    }
    // A short word inside half the names is noise there: only its starts count.
    if (shortWord && 2 * fuzzy >= all.size())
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
