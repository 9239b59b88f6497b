// The glyph atlas every renderer but the display lists draws from.
#include "frame/GlyphAtlas.h"

#include "platform/GlyphLists.h"
#include "text/Utf8.h"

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
    atlas->added.clear();
    atlas->revision = 0;
    atlas->openRow = atlas->shelfX = atlas->shelfHeight = 0;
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
    atlas->openRow = atlas->height; // the grid is full: added glyphs go above it
}

namespace {

const int kGlyphGap = 1; // texels between added glyphs, so none samples its neighbour

// A free rectangle of w x h texels in the open shelf, which is always the
// topmost: it grows upwards as taller glyphs come, and a glyph that does not
// fit beside the others opens a new shelf above. Rows are appended to the
// pixels, so nothing already there moves.
void reserve(GlyphAtlas* a, int w, int h, int* u, int* v) {
    if (a->shelfX > 0 && a->shelfX + w > a->width) {
        a->openRow += a->shelfHeight + kGlyphGap;
        a->shelfX = a->shelfHeight = 0;
    }
    *u = a->shelfX;
    *v = a->openRow;
    a->shelfX += w + kGlyphGap;
    a->shelfHeight = std::max(a->shelfHeight, h);
    const int top = a->openRow + a->shelfHeight;
    if (top > a->height) {
        a->height = top;
        a->pixels.resize(static_cast<std::size_t>(a->width) * a->height, 0);
    }
}

// The image into the atlas, cut to the atlas's width.
AtlasGlyph addImage(GlyphAtlas* a, const platform::GlyphImage& image) {
    AtlasGlyph g;
    g.width = std::min(image.width, a->width);
    g.height = image.height;
    g.xorig = image.xorig;
    g.yorig = image.yorig;
    g.xmove = image.xmove;
    g.ymove = image.ymove;
    if (g.width <= 0 || g.height <= 0) {
        g.width = g.height = 0;
        return g;
    }
    reserve(a, g.width, g.height, &g.u, &g.v);
    const int rowBytes = (image.width + 7) / 8;
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c)
            if (image.bits[static_cast<std::size_t>(r) * rowBytes + (c >> 3)] & (0x80 >> (c & 7)))
                a->pixels[static_cast<std::size_t>(g.v + r) * a->width + g.u + c] = 255;
    return g;
}

// An empty box as wide as a space and as tall as the grid's cell: what a
// character looks like that no face has, not even as U+FFFD.
platform::GlyphImage boxImage(const GlyphAtlas& a) {
    const AtlasGlyph& space = a.glyphs[0];
    const AtlasGlyph& capital = a.glyphs['M' - GlyphAtlas::kFirst];
    platform::GlyphImage box;
    box.width = std::max(3, static_cast<int>(space.xmove) - 1);
    box.height = std::max(3, capital.height);
    box.xorig = 0.0f; // from the pen, on the baseline
    box.yorig = 0.0f;
    box.xmove = space.xmove;
    const int rowBytes = (box.width + 7) / 8;
    box.bits.assign(static_cast<std::size_t>(rowBytes) * box.height, 0);
    for (int r = 0; r < box.height; ++r)
        for (int c = 0; c < box.width; ++c)
            if (r == 0 || r == box.height - 1 || c == 0 || c == box.width - 1)
                box.bits[static_cast<std::size_t>(r) * rowBytes + (c >> 3)] |=
                    static_cast<unsigned char>(0x80 >> (c & 7));
    return box;
}

} // namespace

const AtlasGlyph* atlasGlyph(GlyphAtlas* atlas, char32_t codePoint,
                             const GlyphRasteriser& rasterise) {
    if (atlas->width == 0)
        return nullptr;
    if (codePoint >= GlyphAtlas::kFirst && codePoint < GlyphAtlas::kFirst + GlyphAtlas::kCount)
        return &atlas->glyphs[codePoint - GlyphAtlas::kFirst];
    auto found = atlas->added.find(codePoint);
    if (found != atlas->added.end())
        return &found->second;
    platform::GlyphImage image;
    AtlasGlyph glyph;
    if (rasterise && rasterise(codePoint, &image)) {
        glyph = addImage(atlas, image);
    } else if (cellWidth(codePoint) == 0) {
        // A mark or format character no face has: nothing over the previous cell.
    } else if (codePoint != kReplacementCharacter) {
        glyph = *atlasGlyph(atlas, kReplacementCharacter, rasterise);
    } else {
        glyph = addImage(atlas, boxImage(*atlas));
    }
    ++atlas->revision;
    return &atlas->added.emplace(codePoint, glyph).first->second;
}

} // namespace vorlik
