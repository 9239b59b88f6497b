// Selecting the scrollback's text through the wrapped rows' geometry.
#include "layout/TextSelection.h"

#include "text/Utf8.h"

#include <algorithm>
#include <cstring>

namespace vorlik {

namespace {

// The byte of a row piece at pen offset dx from the row's left edge: the
// character whose cell holds it, or the nearest edge between characters.
std::size_t indexAtOffset(const RowMetrics& m, const std::string& text, RowPiece piece, int dx,
                          bool cell) {
    // On the grid of cells a character is a whole UTF-8 sequence.
    for (std::size_t i = piece.begin, next; i < piece.end; i = next) {
        next = m.cells ? std::min(piece.end, nextCharacter(text, i)) : i + 1;
        const int left = m.advance(text.data(), piece.begin, i);
        const int right = m.advance(text.data(), piece.begin, next);
        // With `cell` a character owns the whole span up to its right edge. Otherwise the edge is
        // its middle, rounded up: from 0 to 9 pixels that is 5, so dx 4 falls before the character
        // and dx 5 after it. A dx left of the row gives the piece's first byte.
        const int edge = cell ? right : (left + right + 1) / 2;
        if (dx < edge)
            return i;
    }
    return piece.end;
}

// A zero byte ends a word too, as strchr also matches the list's terminator. Dots, slashes and
// hyphens don't, so a path or a decimal number stays whole.
bool endsWord(char c) {
    return c == ' ' || c == '\t' || c == '\n' || std::strchr(",;:=\"'()[]{}<>", c) != nullptr;
}

// The scrollback index of the line named `line`; false once it has gone.
bool indexOf(const TextRows::Scrollback& s, std::uint64_t added, std::uint64_t line,
             std::size_t* index) {
    if (line >= added || added - 1 - line >= s.size())
        return false;
    *index = static_cast<std::size_t>(added - 1 - line);
    return true;
}

} // namespace

bool textPointAt(TextRows& rows, const TextRows::Scrollback& s, std::uint64_t linesAdded,
                 const RowsPlace& place, const RowMetrics& m, int x, int y, bool cell,
                 TextPoint* point) {
    const Layout& layout = place.layout;
    const int perRow = layout.perRow();
    if (perRow <= 0 || place.band < Layout::kTextBoxInset)
        return false;
    // The counts must be current before total(), find() and pieces() are asked below.
    rows.sync(s, layout, linesAdded);
    const int pitch = layout.rowPitch();
    const int above = layout.rowsAbove(place.band);
    const long long total = rows.total();
    // Scrolling stops once the oldest row is in the top position: 50 rows with 20 above the prompt
    // go back at most 30.
    const long long back =
        std::min<long long>(layout.rowsBack(place.scrollOffset), std::max(0LL, total - above));
    // Positions count up from 1 at the lowest row; the marker row takes position 1 and covers the
    // text row there.
    const int first = place.marker ? 2 : 1;
    const int last = static_cast<int>(std::min<long long>(above, total - back));
    if (last < first)
        return false;
    // Row position p has its baseline p rows over the prompt's.
    const int yp = layout.height - place.band + Layout::kPromptRaise;
    const long long fromCells = static_cast<long long>(y) - (yp - m.below);
    long long p = fromCells >= 0 ? fromCells / pitch : -1;
    bool start = false, end = false;
    if (p > last) {
        p = last;
        start = true;
    } else if (p < first) {
        p = first;
        end = true;
    }
    std::size_t index, pieceIndex;
    // Position 1 shows row `back`, so with back 30, position 3 is row 32 from the newest.
    rows.find(p - 1 + back, &index, &pieceIndex);
    const std::vector<RowPiece>& pieces = rows.pieces(s, index);
    const RowPiece piece = pieces[pieceIndex];
    point->line = rows.sequence(index);
    if (start)
        point->index = piece.begin;
    else if (end)
        point->index = piece.end;
    else
        point->index =
            indexAtOffset(m, rows.shownText(s, index), piece, x - Layout::kTextLeft, cell);
    return true;
}

TextSpan spanBetween(TextPoint a, TextPoint b) {
    if (b < a)
        std::swap(a, b);
    TextSpan span;
    span.fromLine = a.line;
    span.fromChar = a.index;
    span.toLine = b.line;
    span.toChar = b.index;
    return span;
}

// The rows must already be synced to the same `added`, since the cached text is looked up by the
// sequence they derive from it.
TextSpan wordAround(TextRows& rows, const TextRows::Scrollback& s, std::uint64_t added,
                    TextPoint at) {
    TextSpan span;
    span.fromLine = span.toLine = at.line;
    std::size_t index;
    if (!indexOf(s, added, at.line, &index))
        return span;
    const std::string& text = rows.shownText(s, index);
    // A point may stand at the line's end, so the length is tested before the byte is read.
    if (at.index >= text.size() || endsWord(text[at.index]))
        return span;
    std::size_t from = at.index, to = at.index;
    while (from > 0 && !endsWord(text[from - 1]))
        --from;
    while (to < text.size() && !endsWord(text[to]))
        ++to;
    span.fromChar = from;
    span.toChar = to;
    return span;
}

std::string spanText(TextRows& rows, const TextRows::Scrollback& s, std::uint64_t added,
                     const TextSpan& span) {
    std::string out;
    bool any = false;
    // Starting at the oldest kept line spares a walk over sequences long gone; the min keeps the
    // subtraction from going below zero.
    const std::uint64_t oldest = added - std::min<std::uint64_t>(added, s.size());
    for (std::uint64_t line = std::max(span.fromLine, oldest); line <= span.toLine; ++line) {
        std::size_t index;
        if (!indexOf(s, added, line, &index) || (s[index].flags & LINE_HIDDEN))
            continue;
        const std::string& text = rows.shownText(s, index);
        const std::size_t from = line == span.fromLine ? std::min(span.fromChar, text.size()) : 0;
        const std::size_t to =
            line == span.toLine ? std::min(span.toChar, text.size()) : text.size();
        // The flag, not an empty `out`, decides on the separator, so empty lines keep their line
        // feeds: "a", "" and "b" give "a", two feeds, "b".
        if (any)
            out += '\n';
        any = true;
        if (from < to)
            out.append(text, from, to - from);
    }
    return out;
}

} // namespace vorlik
