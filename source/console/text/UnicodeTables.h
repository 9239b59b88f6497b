// Code point ranges from the Unicode database (UnicodeTables.cpp is generated
// by scripts/unicode-tables.py). Each table is sorted and its ranges do not
// touch, so a binary search finds a code point's range.
#pragma once

#include <cstddef>

namespace vorlik {

struct CodeRange {
    char32_t first, last; // inclusive
};

extern const CodeRange kZeroWidth[];      // combining marks, format characters: no cell
extern const std::size_t kZeroWidthCount;
extern const CodeRange kWide[];           // East Asian Wide and Fullwidth: two cells
extern const std::size_t kWideCount;
extern const CodeRange kWordCharacters[]; // letters, digits and their marks, any script
extern const std::size_t kWordCharactersCount;

} // namespace vorlik
