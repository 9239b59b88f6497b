// The glyph atlas every renderer but the display lists draws from.
#include "frame/GlyphAtlas.h"

#include "platform/GlyphLists.h"

#include <algorithm>
#include <atomic>

namespace vorlik {

namespace {
const int kColumns = 16;
std::atomic<std::uint64_t> gGenerations{0}; // atlases made in this process
} // namespace

void buildGlyphAtlas(const GlyphImages* images, GlyphAtlas* atlas) {
    atlas->generation = ++gGenerations;
    atlas->width = atlas->height = 0;
    atlas->pixels.clear();
    for (AtlasGlyph& g : atlas->glyphs)
        g = AtlasGlyph();
    if (!images)
        return;
    int cellW = 1, cellH = 1;
    for (const platform::GlyphImage& g : images->glyph) {
        cellW = std::max(cellW, g.width);
        cellH = std::max(cellH, g.height);
    }
    const int rows = (GlyphAtlas::kCount + kColumns - 1) / kColumns;
    atlas->width = cellW * kColumns;
    atlas->height = cellH * rows;
    atlas->pixels.assign(static_cast<std::size_t>(atlas->width) * atlas->height, 0);
    for (int i = 0; i < GlyphAtlas::kCount; ++i) {
        const platform::GlyphImage& image = images->glyph[i];
        AtlasGlyph& g = atlas->glyphs[i];
        g.u = i % kColumns * cellW;
        g.v = i / kColumns * cellH;
        g.width = image.width;
        g.height = image.height;
        g.xorig = image.xorig;
        g.yorig = image.yorig;
        g.xmove = image.xmove;
        g.ymove = image.ymove;
        const int rowBytes = (image.width + 7) / 8;
        for (int r = 0; r < image.height; ++r)
            for (int c = 0; c < image.width; ++c)
                if (image.bits[static_cast<std::size_t>(r) * rowBytes + (c >> 3)] &
                    (0x80 >> (c & 7)))
                    atlas->pixels[static_cast<std::size_t>(g.v + r) * atlas->width + g.u + c] = 255;
    }
}

} // namespace vorlik
