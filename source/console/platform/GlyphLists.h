// The glyph source, one implementation per platform.
#pragma once

#include <string>

namespace vorlik {
namespace platform {

// Compiles lists listBase .. listBase + 95 for characters 32..127 of a bold
// monospace face `size` pixels high: each draws its glyph with glBitmap at the
// raster position and advances the position by the glyph's width. Needs a
// current GL context. False, with no list touched, when the face cannot be loaded.
bool buildGlyphLists(const std::string& face, int size, unsigned listBase);

} // namespace platform
} // namespace vorlik
