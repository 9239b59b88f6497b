// Find in the scrollback: a walk over the lines from the match shown now,
// each line's shown text searched whole. Older means up the screen: in a line
// to the left, then the line above.
#include "layout/ScrollbackFind.h"

#include <algorithm>

namespace vorlik {

namespace {

// Folds only A to Z, so the bytes of multi-byte UTF-8 characters compare exactly and the locale
// plays no part.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

void ScrollbackFind::open() {
    opened = true;
    setText("");
}

void ScrollbackFind::close() {
    opened = false;
    found = false;
    wanted.clear();
}

// Dropping `found` is enough to forget the old match: current() then returns null and step()
// starts again from the newest line.
void ScrollbackFind::setText(const std::string& text) {
    wanted = text;
    found = false;
}

// An empty search text must return here: std::search would match it at once, and the loop would
// never move on.
std::vector<std::size_t> ScrollbackFind::matchesIn(const std::string& shown) const {
    std::vector<std::size_t> starts;
    if (wanted.empty() || shown.size() < wanted.size())
        return starts;
    auto same = [](char a, char b) { return lower(a) == lower(b); };
    for (auto it = shown.begin();;) {
        it = std::search(it, shown.end(), wanted.begin(), wanted.end(), same);
        if (it == shown.end())
            break;
        starts.push_back(static_cast<std::size_t>(it - shown.begin()));
        // Looking for "aa" in "aaaa" gives starts 0 and 2, not 1.
        it += static_cast<std::ptrdiff_t>(wanted.size()); // matches do not overlap
    }
    return starts;
}

bool ScrollbackFind::step(const Scrollback& scrollback, const Layout& layout, std::uint64_t added,
                          bool older) {
    if (wanted.empty() || scrollback.empty())
        return false;
    // The walk starts in the line of the match shown now (still there), else
    // at the newest line.
    const std::uint64_t newest = added - 1;
    const bool from = found && newest - match.fromLine < scrollback.size();
    long long index = from ? static_cast<long long>(newest - match.fromLine) : (older ? 0 : -1);
    if (!from && !older)
        return false; // nothing is newer than the newest line
    // `first` holds only for the current match's own line, where the strict comparisons below pass
    // over that match. In later lines every match counts, and the step clears the flag even when a
    // line is skipped.
    for (bool first = from; index >= 0 && index < static_cast<long long>(scrollback.size());
         index += older ? 1 : -1, first = false) {
        const ConsoleLine& line = scrollback[static_cast<std::size_t>(index)];
        if (!layout.takesRows(line))
            continue;
        const std::vector<std::size_t> starts = matchesIn(layout.shownText(line));
        std::size_t pick = starts.size();
        if (older) {
            // Going older, the rightmost match that qualifies is the nearest, so the starts are
            // read from the end.
            for (std::size_t i = starts.size(); i-- > 0;)
                if (!first || starts[i] < match.fromChar) {
                    pick = i;
                    break;
                }
        } else {
            for (std::size_t i = 0; i < starts.size(); ++i)
                if (!first || starts[i] > match.fromChar) {
                    pick = i;
                    break;
                }
        }
        if (pick == starts.size())
            continue;
        // The match is written only here, so a search that runs out of lines leaves the old one in
        // place.
        found = true;
        match.fromLine = match.toLine = newest - static_cast<std::uint64_t>(index);
        match.fromChar = starts[pick];
        match.toChar = starts[pick] + wanted.size();
        return true;
    }
    return false;
}

int ScrollbackFind::offsetFor(TextRows& rows, const Scrollback& scrollback, const Layout& layout,
                              std::uint64_t added, int oldest) const {
    if (!found || layout.perRow() <= 0)
        return 0;
    // The row counts must be brought up to date with the scrollback and layout before pieces() and
    // rowOf() are asked.
    rows.sync(scrollback, layout, added);
    const std::size_t index = static_cast<std::size_t>(added - 1 - match.fromLine);
    const std::vector<RowPiece>& pieces = rows.pieces(scrollback, index);
    std::size_t piece = 0;
    // Stops at the last piece that begins at or before the match, the row holding its first byte.
    while (piece + 1 < pieces.size() && pieces[piece + 1].begin <= match.fromChar)
        ++piece;
    // A match in row 10 at pitch 17 scrolls back 7 rows, 119 pixels; one in the newest three rows
    // needs no scrolling.
    const long long back = std::max(0LL, rows.rowOf(index, piece) - kRowsBelow);
    const long long offset = back * layout.rowPitch();
    return static_cast<int>(std::min<long long>(offset, oldest));
}

} // namespace vorlik
