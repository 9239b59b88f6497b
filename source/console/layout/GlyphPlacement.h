// Where the text routines put each glyph: the placement rule of GL bitmaps,
// for everything that places the glyphs itself instead of running display
// lists (the frame builder, the fast text path). Internal to the library.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>

namespace vorlik {

// GL places a bitmap with its lower left corner at floor(raster position +
// epsilon - origin), the epsilon absorbing the rounding of the transforms
// that produced the raster position.
const float kGlyphPlaceEpsilon = 0.0001f;

// Walks text as the lists draw it from the raster position (x, y): for each
// byte 32..127 whose glyph has an image, f(index, glyph, left, bottom) with
// the glyph's index (the byte - 32) and its lower left pixel; the position
// then advances by the glyph's move. Every other byte runs no list of the
// font's and leaves the position where it is. Glyph: any type with width,
// height, xorig, yorig, xmove and ymove, 96 of them.
template <typename Glyph, typename F>
void placeGlyphs(const Glyph* glyphs, const unsigned char* text, std::size_t length, float x,
                 float y, F f) {
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < 32 || text[i] >= 32 + 96)
            continue;
        const int index = text[i] - 32;
        const Glyph& g = glyphs[index];
        if (g.width > 0 && g.height > 0)
            f(index, g, static_cast<int>(std::floor(x + kGlyphPlaceEpsilon - g.xorig)),
              static_cast<int>(std::floor(y + kGlyphPlaceEpsilon - g.yorig)));
        x += g.xmove;
        y += g.ymove;
    }
}

// One pixel left of or below v; INT_MIN has none, and stays where it is.
inline int pixelBefore(int v) {
    return v > INT_MIN ? v - 1 : v;
}

} // namespace vorlik
