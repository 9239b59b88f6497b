// The console's glyph atlas, made from its font's images with no GL call,
// and grown in extended mode by the characters frames draw. Internal to the
// library.
#pragma once

#include <vorlik/ConsoleFrame.h>
#include <vorlik/Display.h>

#include "platform/GlyphLists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace vorlik {

// The 96 images in a grid of 16 columns of cells as large as the largest
// image, one byte a texel (255 where the glyph is lit), bottom row first as
// the images are. No images: an empty atlas. Either way a new generation.
// With room for more, the atlas is at least kRoomyWidth texels wide (the grid
// at its left), for the glyphs atlasGlyph adds: at 12 pixels some 24,000 fit
// under its row limit, at 24 pixels some 6,000.
const int kRoomyWidth = 1024;
void buildGlyphAtlas(const GlyphImages* images, GlyphAtlas* atlas, bool roomForMore = false);

// The grid's 96 images back from the atlas: the same bits and placements
// the images it was built from had (it keeps every lit pixel), for the
// display lists. Null for an empty atlas.
std::unique_ptr<GlyphImages> gridImages(const GlyphAtlas& atlas);

// Rasterises one code point: false when no face has it.
using GlyphRasteriser = std::function<bool(char32_t, platform::GlyphImage*)>;

// The glyph of a code point: characters 32..127 from the grid; any other the
// first time it is asked for is rasterised and added in the open shelf (a
// code point no face has takes U+FFFD's glyph, or a box when no face has that
// either). Null only for an empty atlas. The pointer stays valid until the
// font changes, and with a GlyphUse until a glyph of a later call makes room.
const AtlasGlyph* atlasGlyph(GlyphAtlas* atlas, char32_t codePoint,
                             const GlyphRasteriser& rasterise);

// When each added glyph was last drawn, so that a full atlas can make room:
// the frame that asks for a glyph that no longer fits drops the glyphs not
// drawn for longest (the grid and U+FFFD stay), packs the others anew from
// the grid's top and gives the atlas a new generation, so every renderer
// uploads it whole. At most one such pass a frame: glyphs of the frame that
// still do not fit stand in as U+FFFD and are asked for again by the next.
// Glyphs drawn in the frame that made room keep their images but move, so
// the frame looks them up again (the lookups then all find them).
struct GlyphUse {
    std::uint64_t frame = 1;     // the frame being laid out
    std::uint64_t madeRoom = 0;  // the frame of the last pass that made room
    std::uint64_t evictions = 0; // glyphs dropped for room since the font was made
    std::unordered_map<char32_t, std::uint64_t> drawn; // an added code point: its last frame
    // Code points drawn with U+FFFD's texels: true when only for want of room.
    std::unordered_map<char32_t, bool> standIns;
    void newFrame() { ++frame; }
};

// atlasGlyph, keeping `use` up to date and making room when the atlas is full.
const AtlasGlyph* atlasGlyph(GlyphAtlas* atlas, char32_t codePoint,
                             const GlyphRasteriser& rasterise, GlyphUse* use);

} // namespace vorlik
