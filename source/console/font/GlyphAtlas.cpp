// The glyph atlas every renderer but the display lists draws from.
#include "font/GlyphAtlas.h"

#include "platform/GlyphLists.h"
#include "text/Utf8.h"

#include <algorithm>
#include <atomic>

namespace vorlik {

namespace {
const int kColumns = 16;
std::atomic<std::uint64_t> gGenerations{0}; // atlases made in this process
} // namespace

void buildGlyphAtlas(const GlyphImages* images, GlyphAtlas* atlas, bool roomForMore) {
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
    if (roomForMore)
        atlas->width = std::max(atlas->width, kRoomyWidth);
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

std::unique_ptr<GlyphImages> gridImages(const GlyphAtlas& atlas) {
    if (atlas.width == 0)
        return nullptr;
    std::unique_ptr<GlyphImages> images(new GlyphImages());
    for (int i = 0; i < GlyphAtlas::kCount; ++i) {
        const AtlasGlyph& g = atlas.glyphs[i];
        platform::GlyphImage& image = images->glyph[i];
        image.width = g.width;
        image.height = g.height;
        image.xorig = g.xorig;
        image.yorig = g.yorig;
        image.xmove = g.xmove;
        image.ymove = g.ymove;
        const int rowBytes = (g.width + 7) / 8;
        image.bits.assign(static_cast<std::size_t>(rowBytes) * g.height, 0);
        for (int r = 0; r < g.height; ++r)
            for (int c = 0; c < g.width; ++c)
                if (atlas.pixels[static_cast<std::size_t>(g.v + r) * atlas.width + g.u + c])
                    image.bits[static_cast<std::size_t>(r) * rowBytes + (c >> 3)] |=
                        static_cast<unsigned char>(0x80 >> (c & 7));
    }
    return images;
}

namespace {

const int kGlyphGap = 1; // texels between added glyphs, so none samples its neighbour
// The atlas grows to this many rows at most, so that every GL can hold it in
// one texture and a flood of distinct characters cannot take memory without
// end; a glyph that no longer fits draws as U+FFFD (or the box) instead.
const int kMaxRows = 4096;

// A free rectangle of w x h texels in the open shelf, which is always the
// topmost: it grows upwards as taller glyphs come, and a glyph that does not
// fit beside the others opens a new shelf above. Rows are appended to the
// pixels, so nothing already there moves.
bool reserve(GlyphAtlas* a, int w, int h, int* u, int* v) {
    const bool newShelf = a->shelfX > 0 && a->shelfX + w > a->width;
    const int bottom = newShelf ? a->openRow + a->shelfHeight + kGlyphGap : a->openRow;
    if (bottom + std::max(h, newShelf ? 0 : a->shelfHeight) > kMaxRows)
        return false;
    if (newShelf) {
        a->openRow = bottom;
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
    return true;
}

// The image into the atlas, cut to the atlas's width; false when the atlas is full.
bool addImage(GlyphAtlas* a, const platform::GlyphImage& image, AtlasGlyph* added) {
    AtlasGlyph& g = *added;
    g = AtlasGlyph();
    g.width = std::min(image.width, a->width);
    g.height = image.height;
    g.xorig = image.xorig;
    g.yorig = image.yorig;
    g.xmove = image.xmove;
    g.ymove = image.ymove;
    if (g.width <= 0 || g.height <= 0) {
        g.width = g.height = 0;
        return true;
    }
    if (!reserve(a, g.width, g.height, &g.u, &g.v)) {
        g = AtlasGlyph();
        return false;
    }
    const int rowBytes = (image.width + 7) / 8;
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c)
            if (image.bits[static_cast<std::size_t>(r) * rowBytes + (c >> 3)] & (0x80 >> (c & 7)))
                a->pixels[static_cast<std::size_t>(g.v + r) * a->width + g.u + c] = 255;
    return true;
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
    // U+FFFD first, so that it has room whatever comes after.
    const AtlasGlyph* replacement =
        codePoint == kReplacementCharacter ? nullptr
                                           : atlasGlyph(atlas, kReplacementCharacter, rasterise);
    platform::GlyphImage image;
    AtlasGlyph glyph;
    const bool drawn = rasterise && rasterise(codePoint, &image) && addImage(atlas, image, &glyph);
    if (drawn || cellWidth(codePoint) == 0) {
        // Drawn; or a mark or format character no face has, or that finds
        // the atlas full: nothing over the previous cell.
    } else if (replacement) {
        glyph = *replacement;
    } else {
        addImage(atlas, boxImage(*atlas), &glyph);
    }
    ++atlas->revision;
    return &atlas->added.emplace(codePoint, glyph).first->second;
}

} // namespace vorlik
