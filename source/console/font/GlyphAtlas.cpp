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

namespace {

// The rows the grid of 96 takes, from the bottom: the second row of cells
// starts one cell up.
int gridRows(const GlyphAtlas& a) {
    return a.glyphs[kColumns].v * ((GlyphAtlas::kCount + kColumns - 1) / kColumns);
}

// The glyph's image moved from `from` in the old pixels to a fresh place in
// the atlas; false when it no longer fits.
bool moveImage(GlyphAtlas* a, const std::vector<std::uint8_t>& old, AtlasGlyph* g) {
    const AtlasGlyph from = *g;
    if (!reserve(a, g->width, g->height, &g->u, &g->v))
        return false;
    for (int r = 0; r < g->height; ++r)
        std::copy_n(old.begin() + static_cast<long>(from.v + r) * a->width + from.u, g->width,
                    a->pixels.begin() + static_cast<long>(g->v + r) * a->width + g->u);
    return true;
}

struct Kept {
    char32_t codePoint;
    std::uint64_t frame; // the last that drew it
    AtlasGlyph* glyph;
};

// The added glyphs with images, U+FFFD and the stand-ins aside, the most
// recently drawn first; among equals, in the order they lie in the atlas.
std::vector<Kept> byRecentUse(GlyphAtlas* a, const GlyphUse& use) {
    std::vector<Kept> order;
    for (auto& entry : a->added) {
        const AtlasGlyph& g = entry.second;
        if (entry.first == kReplacementCharacter || use.standIns.count(entry.first) ||
            g.width == 0 || g.height == 0)
            continue;
        const auto drawn = use.drawn.find(entry.first);
        order.push_back({entry.first, drawn == use.drawn.end() ? 0 : drawn->second, &entry.second});
    }
    std::sort(order.begin(), order.end(), [](const Kept& x, const Kept& y) {
        if (x.frame != y.frame)
            return x.frame > y.frame;
        return x.glyph->v != y.glyph->v ? x.glyph->v < y.glyph->v : x.glyph->u < y.glyph->u;
    });
    return order;
}

// The stand-ins after a pass: those for want of room go (the next frame asks
// again), the others take U+FFFD's new place.
void refreshStandIns(GlyphAtlas* a, GlyphUse* use) {
    const auto replacement = a->added.find(kReplacementCharacter);
    for (auto s = use->standIns.begin(); s != use->standIns.end();) {
        if (s->second || replacement == a->added.end()) {
            a->added.erase(s->first);
            use->drawn.erase(s->first);
            s = use->standIns.erase(s);
            continue;
        }
        a->added[s->first] = replacement->second;
        ++s;
    }
}

// The pass that makes room (GlyphUse): the glyphs of this frame are kept,
// then the others by recent use while they fill no more than half the rows
// above the grid, so that the next passes are far apart.
bool makeRoom(GlyphAtlas* a, GlyphUse* use) {
    if (use->madeRoom == use->frame)
        return false;
    use->madeRoom = use->frame;
    std::vector<Kept> order = byRecentUse(a, *use);
    const std::vector<std::uint8_t> old = std::move(a->pixels);
    const int grid = gridRows(*a);
    a->pixels.assign(old.begin(), old.begin() + static_cast<long>(grid) * a->width);
    a->height = a->openRow = grid;
    a->shelfX = a->shelfHeight = 0;
    const auto replacement = a->added.find(kReplacementCharacter);
    if (replacement != a->added.end() && replacement->second.width > 0 &&
        !moveImage(a, old, &replacement->second))
        replacement->second = AtlasGlyph();
    const int keepBelow = grid + (kMaxRows - grid) / 2;
    for (const Kept& k : order) {
        const bool current = k.frame == use->frame;
        if ((!current && a->openRow + a->shelfHeight >= keepBelow) || !moveImage(a, old, k.glyph)) {
            a->added.erase(k.codePoint);
            use->drawn.erase(k.codePoint);
            ++use->evictions;
        }
    }
    refreshStandIns(a, use);
    a->generation = ++gGenerations;
    ++a->revision;
    return true;
}

// A stand-in for want of room, asked for by a later frame than made it, is
// dropped so that the glyph is tried again.
bool retryCrowded(GlyphAtlas* a, GlyphUse* use, char32_t codePoint) {
    const auto s = use->standIns.find(codePoint);
    if (s == use->standIns.end() || !s->second || use->drawn[codePoint] == use->frame)
        return false;
    use->standIns.erase(s);
    a->added.erase(codePoint);
    return true;
}

} // namespace

const AtlasGlyph* atlasGlyph(GlyphAtlas* atlas, char32_t codePoint,
                             const GlyphRasteriser& rasterise) {
    return atlasGlyph(atlas, codePoint, rasterise, nullptr);
}

const AtlasGlyph* atlasGlyph(GlyphAtlas* atlas, char32_t codePoint,
                             const GlyphRasteriser& rasterise, GlyphUse* use) {
    if (atlas->width == 0)
        return nullptr;
    if (codePoint >= GlyphAtlas::kFirst && codePoint < GlyphAtlas::kFirst + GlyphAtlas::kCount)
        return &atlas->glyphs[codePoint - GlyphAtlas::kFirst];
    auto found = atlas->added.find(codePoint);
    if (found != atlas->added.end() && !(use && retryCrowded(atlas, use, codePoint))) {
        if (use)
            use->drawn[codePoint] = use->frame;
        return &found->second;
    }
    // U+FFFD first, so that it has room whatever comes after.
    const AtlasGlyph* replacement = codePoint == kReplacementCharacter
                                        ? nullptr
                                        : atlasGlyph(atlas, kReplacementCharacter, rasterise, use);
    platform::GlyphImage image;
    AtlasGlyph glyph;
    const bool rasterised = rasterise && rasterise(codePoint, &image);
    bool drawn = rasterised && addImage(atlas, image, &glyph);
    if (rasterised && !drawn && use && makeRoom(atlas, use))
        drawn = addImage(atlas, image, &glyph);
    bool crowded = rasterised && !drawn, standIn = false;
    if (drawn || cellWidth(codePoint) == 0) {
        // Drawn; or a mark or format character no face has, or that finds
        // the atlas full: nothing over the previous cell.
    } else if (replacement) {
        glyph = *replacement;
        standIn = true;
    } else if (!addImage(atlas, boxImage(*atlas), &glyph)) {
        crowded = true;
    }
    ++atlas->revision;
    if (use) {
        use->drawn[codePoint] = use->frame;
        if (standIn || crowded)
            use->standIns[codePoint] = crowded;
    }
    return &atlas->added.emplace(codePoint, glyph).first->second;
}

} // namespace vorlik
