// Selecting the scrollback's text: which character a window point falls on,
// as the wrapped rows show it, the word around a character, and the text of
// a stretch of lines. Internal to the library: the console's mouse input
// keeps the selection, the frame builder draws it.
#pragma once

#include "layout/Layout.h"
#include "layout/TextRows.h"

#include <cstdint>
#include <string>

namespace vorlik {

// A place in the scrollback's text: before character `index` of the line
// named `line` (its sequence).
struct TextPoint {
    std::uint64_t line = 0;
    std::size_t index = 0;
    bool operator<(const TextPoint& o) const {
        return line != o.line ? line < o.line : index < o.index;
    }
};

// Where the wrapped rows stand, as the frame lays them out.
struct RowsPlace {
    Layout layout;        // the font and the viewport's size
    int band = 0;         // the band's height, whole pixels
    int scrollOffset = 0; // Console::scrollOffset
    bool marker = false;  // the marker row shows
};

// The place under viewport pixel (x, y), origin at the bottom left. `cell`:
// the start of the character whose cell holds the point; otherwise the
// character edge nearest to it. A point above the top row is the top row's
// start; one below the lowest row of text is that row's end. False when no
// row of text shows. `rows` is synced here.
bool textPointAt(TextRows& rows, const TextRows::Scrollback& scrollback, std::uint64_t linesAdded,
                 const RowsPlace& place, const RowMetrics& metrics, int x, int y, bool cell,
                 TextPoint* point);

TextSpan spanBetween(TextPoint a, TextPoint b); // in reading order, whichever comes first
// The word holding the character at `at`: the run of bytes around it that are
// neither white space nor punctuation that ends a name; empty on white space.
// `linesAdded` counts the lines ever added to the scrollback (it names them).
TextSpan wordAround(TextRows& rows, const TextRows::Scrollback& scrollback,
                    std::uint64_t linesAdded, TextPoint at);
// The span's text, its lines oldest first and joined by line feeds; lines
// that have left the scrollback, and hidden lines, give nothing.
std::string spanText(TextRows& rows, const TextRows::Scrollback& scrollback, std::uint64_t linesAdded,
                     const TextSpan& span);

} // namespace vorlik
