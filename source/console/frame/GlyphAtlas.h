// The console's glyph atlas, made from its font's images with no GL call.
// Internal to the library.
#pragma once

#include <vorlik/ConsoleFrame.h>
#include <vorlik/Display.h>

namespace vorlik {

// The 96 images in a grid of 16 columns of cells as large as the largest
// image, one byte a texel (255 where the glyph is lit), bottom row first as
// the images are. No images: an empty atlas. Either way a new generation.
void buildGlyphAtlas(const GlyphImages* images, GlyphAtlas* atlas);

} // namespace vorlik
