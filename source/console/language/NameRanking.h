// Ranked matching of the registered names for Tab in extended mode: how well a
// name matches a typed word, and which names were used last. Internal to the
// library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

struct TrieNode;

// Best first. A word start is the character after a '.' or '_' (the name's
// own start is the prefix).
enum class MatchRank { Prefix, WordStart, Substring, Subsequence, None };

// Subsequences match from this many typed characters on: fewer match nearly everything.
constexpr std::size_t kSubsequenceFrom = 3;

// How `name` matches `word`; with ignoreCase, ASCII case does not count.
MatchRank matchRank(const std::string& name, const std::string& word, bool ignoreCase);

// The registered names that match `word`, best rank first, each rank's names
// used most recently first and then in the registry's order. A word shorter
// than kSubsequenceFrom that would match half the names or more fuzzily
// (anywhere inside them) offers only its prefix and word-start matches.
struct RankedName {
    TrieNode* leaf;
    MatchRank rank;
};
std::vector<RankedName> rankedNames(const std::string& word, bool ignoreCase);

// A name the language just ran, showed or assigned: it goes first among its rank.
void noteNameUsed(const std::string& name);
// Every name back to unused (a new console starts so).
void forgetNameUse();

} // namespace vorlik
