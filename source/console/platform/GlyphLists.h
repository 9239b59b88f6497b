// The glyph source, one implementation per platform: the images of the
// console's face, which the font part makes its atlas from.
#pragma once

#include <string>
#include <vector>

namespace vorlik {
namespace platform {

// One glyph as a glBitmap draws it, or nothing at all (width, height and
// advance 0) for a glyph with no bitmap.
struct GlyphImage {
    int width = 0, height = 0;        // pixels
    float xorig = 0.0f, yorig = 0.0f; // glBitmap's origin
    float xmove = 0.0f, ymove = 0.0f; // glBitmap's advance of the raster position
    std::vector<unsigned char> bits;  // bottom-up rows of (width + 7) / 8 bytes, high bit first
};

// The 96 images of characters 32..127 of a bold monospace face `size` pixels
// high, with no GL call. False when the face cannot be loaded or any image
// cannot be had.
bool loadGlyphImages(const std::string& face, int size, GlyphImage images[96]);

} // namespace platform

// A font's glyph images, characters 32..127.
struct GlyphImages {
    platform::GlyphImage glyph[96];
};
} // namespace vorlik
