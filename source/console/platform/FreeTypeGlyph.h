// One glyph image from a FreeType face, shared by the glyph lists and the
// faces that glyphs on demand come from. Internal to the platform part.
#pragma once

#include "platform/GlyphLists.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vorlik {
namespace platform {

// The code point's monochrome image at the face's size, placed as glBitmap
// places it; empty (it draws nothing) when the face lacks the code point.
GlyphImage loadImage(FT_Face face, unsigned long codePoint);

} // namespace platform
} // namespace vorlik
