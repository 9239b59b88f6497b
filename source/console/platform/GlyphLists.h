// The glyph source, one implementation per platform.
#pragma once

#include <string>
#include <vector>

namespace vorlik {
namespace platform {

// Compiles lists listBase .. listBase + 95 for characters 32..127 of a bold
// monospace face `size` pixels high: each draws its glyph with glBitmap at the
// raster position and advances the position by the glyph's width. Needs a
// current GL context. False, with no list touched, when the face cannot be loaded.
bool buildGlyphLists(const std::string& face, int size, unsigned listBase);

// What one glyph list does: the glBitmap it calls, or nothing at all (width,
// height and advance 0) for a list that holds no bitmap.
struct GlyphImage {
    int width = 0, height = 0;        // pixels
    float xorig = 0.0f, yorig = 0.0f; // glBitmap's origin
    float xmove = 0.0f, ymove = 0.0f; // glBitmap's advance of the raster position
    std::vector<unsigned char> bits;  // bottom-up rows of (width + 7) / 8 bytes, high bit first
};

// Optional, for a platform that has the images at hand: while buildGlyphLists
// runs, it may hand each list's image here as well (the font defines this).
// When all 96 arrive, the font keeps them and the console draws its text from
// them; a platform that hands over none is drawn list by list.
void supplyGlyphImage(unsigned char c, const GlyphImage& image);

// The same 96 images with no GL call, for a context without display lists.
// False when the face cannot be loaded or any image cannot be had.
bool loadGlyphImages(const std::string& face, int size, GlyphImage images[96]);

} // namespace platform

// A font's glyph images, characters 32..127.
struct GlyphImages {
    platform::GlyphImage glyph[96];
};
} // namespace vorlik
