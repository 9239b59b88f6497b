// The scrollback's rows as the wrapped layout shows them: each line cut into
// pieces of at most a row's characters, words kept whole where they fit.
// Every line's row count is kept, summed from the oldest line, and follows the
// lines added and dropped; so the rows at any scroll position are found by a
// search, never by a walk of the scrollback, and a frame cuts only the lines
// it shows. The frame builder draws with it, and scrolling stops with it, so
// the two agree. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>
#include <vorlik/ConsoleFrame.h>

#include "layout/Layout.h"
#include "output/StyledText.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlik {

// One piece of a line, as one row shows it: bytes [begin, end) of its text.
struct RowPiece {
    std::size_t begin, end;
};

// A stretch of the scrollback's text, lines named by their sequence (see
// TextRows::sequence): from character fromChar of line fromLine up to, not
// with, character toChar of line toLine; the from end comes first in reading
// order. Whole lines between the two ends are in it.
struct TextSpan {
    std::uint64_t fromLine = 0, toLine = 0;
    std::size_t fromChar = 0, toChar = 0;
    bool empty() const { return fromLine == toLine && fromChar >= toChar; }
    // The characters [*from, *to) of line `line` the span holds; false when none.
    bool within(std::uint64_t line, std::size_t length, std::size_t* from, std::size_t* to) const;
};

// The pieces of `text` at perRow (at least 1) characters a row. A row breaks
// after the last white space that lets it hold its words; a word longer than
// a row breaks at the row's end; a line feed always breaks. The white space at
// a break belongs to no piece. A text that fits a row exactly is one piece;
// an empty text is one empty piece.
// With cells, perRow counts cells of UTF-8 characters rather than bytes.
void wrapText(const std::string& text, int perRow, std::vector<RowPiece>* pieces,
              bool cells = false);
std::size_t wrappedRowCount(const std::string& text, int perRow,
                            bool cells = false); // the same count, no pieces

// How the font's glyphs sit in a row: the pen's advance over bytes, and how
// far the lowest glyph reaches below the baseline. A row's cells, for a fill
// under selected text and for finding the character under a point, run from
// `below` under the baseline, one row pitch tall.
struct RowMetrics {
    // With cells, texts are UTF-8 characters on the grid of cells, as extended
    // mode's characters are placed.
    explicit RowMetrics(const GlyphAtlas* atlas, bool cells = false);
    // The pen's advance over bytes [from, to) of text, as the text routines
    // move it (bytes outside 32..127 do not, unless on the grid of cells), in
    // whole pixels.
    int advance(const char* text, std::size_t from, std::size_t to) const;
    const GlyphAtlas* atlas;
    bool cells = false;
    int below = 0;
};

class TextRows {
public:
    using Scrollback = std::deque<ConsoleLine>; // index 0 the newest

    // Brings the counts up to the scrollback at the layout's characters a row
    // (at least 1), with the lines it lets take rows and the characters it
    // shows of them (colour escapes take none). `added` counts the lines ever
    // added to it: lines added at the front and dropped at the back since the
    // last call are counted alone; a new row width or filter, or a scrollback
    // changed any other way, counts every line.
    void sync(const Scrollback& scrollback, const Layout& layout, std::uint64_t added);
    // The same at perRow characters a row, every line that is not hidden shown
    // as it stands.
    void sync(const Scrollback& scrollback, int perRow, std::uint64_t added);

    long long total() const; // rows of every shown line (hidden lines take none)
    // Row `row` (0 the newest, below total()): its line's scrollback index and
    // the piece of that line it shows, 0 the line's first.
    void find(long long row, std::size_t* index, std::size_t* piece) const;
    // The other way: the row (0 the newest) of piece `piece` of the line at `index`.
    long long rowOf(std::size_t index, std::size_t piece) const;
    // What names a line while it stays: 0 the first line ever added.
    std::uint64_t sequence(std::size_t index) const { return added - 1 - index; }

    // The pieces of the line at `index`, of its shown text (shownText), kept
    // for the lines asked for since the last forgetUnused().
    const std::vector<RowPiece>& pieces(const Scrollback& scrollback, std::size_t index);
    // What the line at `index` shows: its text, colour escapes taken out (and
    // on the grid of cells the marks past those drawn); and the colour runs
    // over that text, none for a line in its own colour. Both are made once
    // and kept with the line's pieces.
    const std::string& shownText(const Scrollback& scrollback, std::size_t index);
    const std::vector<StyledRun>& shownRuns(const Scrollback& scrollback, std::size_t index);
    void forgetUnused(); // once a frame: the pieces of lines it did not show go

private:
    void sync(const Scrollback& scrollback, int perRow, const Layout& shape, std::uint64_t added);
    void countAll(const Scrollback& scrollback);
    std::size_t rowsOf(const ConsoleLine& line) const;

    int perRow = 0;
    Layout shape{1, 0, 0}; // what shows of each line, as last counted
    std::uint64_t added = 0;
    long long base = 0;         // the rows of the lines dropped
    std::deque<long long> ends; // oldest line first: base plus the rows up to and with it
    struct Cut {
        std::vector<RowPiece> pieces;
        std::string shown;           // the shown text, when it differs from the line's
        std::vector<StyledRun> runs; // its colour runs
        bool formed = false;         // shown and runs are made
        bool asWritten = true;       // the line shows its own text
        bool used = true;
    };
    Cut& formed(const Scrollback& scrollback, std::size_t index);
    std::unordered_map<std::uint64_t, Cut> cuts; // by sequence, at this perRow
};

} // namespace vorlik
