// The registered names closest to a text that no name begins with, for the
// "Did you mean: ..." line of Tab in extended mode.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

// Levenshtein distance of a and b, or limit + 1 when it is more than limit.
std::size_t editDistance(const std::string& a, const std::string& b, std::size_t limit);

// At most `count` registered names within `limit` edits of text, closest
// first; names at the same distance in registry order. With ignoreCase, ASCII
// case costs no edit.
std::vector<std::string> closestNames(const std::string& text, std::size_t count,
                                      std::size_t limit, bool ignoreCase = false);

} // namespace vorlik
