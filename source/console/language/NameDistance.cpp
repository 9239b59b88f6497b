// Edit distances to the registered names, bounded so that a registry of
// thousands of names costs a few operations per name far from the text.
#include "language/NameDistance.h"

#include <vorlik/CVarTrie.h>

#include <algorithm>

namespace vorlik {

std::size_t editDistance(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t far = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit)
        return far;
    std::vector<std::size_t> row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        std::size_t best = next[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitute = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, substitute});
            best = std::min(best, next[j]);
        }
        if (best > limit) // every later row only grows
            return far;
        row.swap(next);
    }
    return std::min(row[b.size()], far);
}

std::vector<std::string> closestNames(const std::string& text, std::size_t count,
                                      std::size_t limit) {
    std::vector<std::pair<std::size_t, std::string>> near;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        const std::size_t d = editDistance(text, leaf->name, limit);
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
