// Where the font's lists put their bitmaps, for the paths that draw the
// glyphs' images themselves instead of running the lists.
#pragma once

#include "platform/GlyphLists.h"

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
// font's and leaves the position where it is.
template <typename F>
void placeGlyphs(const platform::GlyphImage* glyphs, const unsigned char* text, std::size_t length,
                 float x, float y, F f) {
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < 32 || text[i] >= 32 + 96)
            continue;
        const int index = text[i] - 32;
        const platform::GlyphImage& g = glyphs[index];
        if (g.width > 0 && g.height > 0)
            f(index, g, static_cast<int>(std::floor(x + kGlyphPlaceEpsilon - g.xorig)),
              static_cast<int>(std::floor(y + kGlyphPlaceEpsilon - g.yorig)));
        x += g.xmove;
        y += g.ymove;
    }
}

} // namespace vorlik
