// Find in the scrollback (extended mode): the text looked for, the match shown
// now, every match of a shown line for the frame to mark, and where to scroll
// so that a match and the lines around it stay in view. Matches are looked
// for in what a line shows (its colour escapes taken out), ASCII case
// ignored, among the lines the layout lets take rows: a line the filter
// hides offers none. Internal to the library.
#pragma once

#include "layout/Layout.h"
#include "layout/TextRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlik {

class ScrollbackFind {
public:
    using Scrollback = std::deque<ConsoleLine>; // index 0 the newest

    // Rows kept in view under a match: the lines that follow it.
    static const int kRowsBelow = 3;

    bool isOpen() const { return opened; }
    void open();  // an empty text, no match
    void close(); // nothing marked any more
    const std::string& text() const { return wanted; }
    // The text looked for changed: the match is looked for again from the newest line.
    void setText(const std::string& text);

    // The next match towards older lines (older) or newer ones, from the one
    // shown now or, with none, from the newest line. False, the match left as
    // it was, when there is none that way.
    bool step(const Scrollback& scrollback, const Layout& layout, std::uint64_t added, bool older);
    const TextSpan* current() const { return found ? &match : nullptr; }

    // The starts of every match in a shown text (bytes).
    std::vector<std::size_t> matchesIn(const std::string& shown) const;

    // The scroll offset that shows the match with kRowsBelow rows under it,
    // never past the oldest row (`oldest`, the offset that shows it on top).
    int offsetFor(TextRows& rows, const Scrollback& scrollback, const Layout& layout,
                  std::uint64_t added, int oldest) const;

private:
    bool opened = false;
    bool found = false;
    std::string wanted;
    TextSpan match;
};

} // namespace vorlik
