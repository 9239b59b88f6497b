// Edit distances to the registered names, bounded so that a registry of
// thousands of names costs a few operations per name far from the text, and a
// long name costs its length times the limit, never its length squared.
#include "language/NameDistance.h"

#include <vorlik/CVarTrie.h>

#include <algorithm>

namespace vorlik {

// Only the cells within `limit` of the diagonal can hold a distance within
// the limit, so each row computes that band alone: a name and a word of a
// hundred thousand bytes cost a few hundred thousand cells, not their product.
// Cells outside the band read as `far`; rows move right, so a cell the band
// has not reached yet still holds the `far` it started with.
std::size_t editDistance(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t far = limit + 1;
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > limit)
        return far;
    std::vector<std::size_t> row(m + 1, far), next(m + 1, far);
    for (std::size_t j = 0; j <= std::min(m, limit); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t lo = i > limit ? i - limit : 0;
        const std::size_t hi = std::min(m, i + limit);
        std::size_t best = far;
        if (lo == 0) {
            next[0] = i;
            best = i;
        } else {
            next[lo - 1] = far;
        }
        for (std::size_t j = std::max<std::size_t>(lo, 1); j <= hi; ++j) {
            const std::size_t substitute = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, substitute, far});
            best = std::min(best, next[j]);
        }
        if (best > limit) // every later row only grows
            return far;
        row.swap(next);
    }
    return std::min(row[m], far);
}

std::vector<std::string> closestNames(const std::string& text, std::size_t count,
                                      std::size_t limit, bool ignoreCase) {
    const std::string word = ignoreCase ? foldCase(text) : text;
    std::vector<std::pair<std::size_t, std::string>> near;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        const std::size_t d =
            editDistance(word, ignoreCase ? foldCase(leaf->name) : leaf->name, limit);
        if (d <= limit)
            near.emplace_back(d, leaf->name);
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < near.size() && i < count; ++i)
        names.push_back(near[i].second);
    return names;
}

} // namespace vorlik
