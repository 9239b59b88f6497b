// Glyphs on demand where the platform has no glyph source for them (Windows,
// whose GDI glyph lists give the 96 characters only): every code point
// outside them is one no face has, and draws as the atlas's box.
#include "platform/GlyphFaces.h"

namespace vorlik {
namespace platform {

struct GlyphFaces::Faces {};

GlyphFaces::GlyphFaces(const std::string&, int) {}
GlyphFaces::~GlyphFaces() = default;

bool GlyphFaces::addFile(const std::string&) {
    return false;
}

bool GlyphFaces::render(char32_t, GlyphImage*) {
    return false;
}

} // namespace platform
} // namespace vorlik
