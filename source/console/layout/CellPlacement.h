// Where extended mode puts each character of a text: the console's grid of
// cells, for everything that lays out or draws text by code point. Internal
// to the library.
//
// A cell is as wide as the font's space advances. Characters 32..127 go
// exactly as the text routines put them (so a line of them has the pixels it
// always had); any other character takes cellWidth's cells, its glyph
// centred in them (a wide character's in its two); a mark takes none and is
// drawn over the cells of the character before it, up to kMarksDrawn of them. Bad UTF-8 decodes as
// one U+FFFD a byte, and nothing is read past the text.
#pragma once

#include <vorlik/ConsoleFrame.h>

#include "layout/GlyphPlacement.h"
#include "text/Utf8.h"

#include <cmath>
#include <cstddef>
#include <functional>

namespace vorlik {

// The glyph of a code point, added to the atlas on first use (atlasGlyph).
using GlyphLookup = std::function<const AtlasGlyph*(char32_t)>;

// C0 and C1 control characters: they draw nothing and take no cell.
inline bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x80 && c < 0xA0);
}

// Pixels a cell takes: how far a space moves the pen.
float cellPixels(const GlyphAtlas& atlas);

// Cells the text takes on the grid, as placeCharacters advances over it
// (cellCount's, but control characters take none).
std::size_t textCells(const char* text, std::size_t length);

// The bytes of the longest start of the text that fits in `cells` cells,
// whole characters only, with the marks that follow the last one: where a row
// of that many cells ends. A wide character that would straddle the edge goes
// to the next row; one wider than `cells` itself (cells 1) still takes a row of
// its own, so that cutting always moves on (with no cells at all, only the
// marks at the start fit).
std::size_t bytesInCells(const char* text, std::size_t length, std::size_t cells);

// How far placeCharacters moves the pen over the text.
float textAdvance(const GlyphAtlas& atlas, const char* text, std::size_t length);

// One character's place: the pen's span of cells and the glyph's lower left
// pixel within it.
struct CellSpan {
    float start = 0.0f, width = 0.0f; // the cells' left edge and width, in pixels
};

// Where a glyph goes in a span: centred, as a whole pixel offset from the
// span's left edge, from its own origin as the text routines would place it.
inline int glyphLeft(const AtlasGlyph& g, CellSpan span, bool textRoutine) {
    const float centre = textRoutine ? 0.0f : std::floor((span.width - g.xmove) / 2.0f);
    return static_cast<int>(std::floor(span.start + centre + kGlyphPlaceEpsilon - g.xorig));
}

// Walks text from the raster position (x, y): for each character whose glyph
// has an image, f(glyph, left, bottom) with its lower left pixel. Returns the
// pen's x at the end.
template <typename F>
float placeCharacters(const GlyphAtlas& atlas, const GlyphLookup& lookup, const char* text,
                      std::size_t length, float x, float y, F f) {
    const float cell = cellPixels(atlas);
    CellSpan previous{x, cell}; // a mark at the start stands in the first cell
    CellScanner scan(text, length);
    MarkRun marks;
    char32_t c;
    std::size_t at, size;
    int cells;
    while (scan.next(&c, &at, &size, &cells)) {
        const bool ascii = c >= GlyphAtlas::kFirst && c < GlyphAtlas::kFirst + GlyphAtlas::kCount;
        if (isControl(c))
            continue; // as the text routines treat these bytes: nothing, and no advance
        if (!marks.drawn(cells)) {
            scan.skipRepeats(); // a mark past those drawn over one character: no glyph
            continue;
        }
        const AtlasGlyph* g = ascii ? &atlas.glyphs[c - GlyphAtlas::kFirst] : lookup(c);
        if (!g)
            continue;
        const CellSpan span = ascii ? CellSpan{x, g->xmove}
                              : cells == 0 ? previous
                                           : CellSpan{x, cell * static_cast<float>(cells)};
        if (g->width > 0 && g->height > 0)
            f(*g, glyphLeft(*g, span, ascii),
              static_cast<int>(std::floor(y + kGlyphPlaceEpsilon - g->yorig)));
        if (cells > 0) {
            previous = span;
            x += span.width;
        }
    }
    return x;
}

} // namespace vorlik
