// Glyphs for any code point, one implementation per platform: the console's
// face first, then the host's own font files, then the faces the system
// offers for the character. Internal to the library.
#pragma once

#include "platform/GlyphLists.h"

#include <memory>
#include <string>

namespace vorlik {
namespace platform {

class GlyphFaces {
public:
    // The console's face at this pixel size, as the glyph lists load it; no
    // file is opened until a glyph is asked for.
    GlyphFaces(const std::string& face, int size);
    ~GlyphFaces();
    GlyphFaces(const GlyphFaces&) = delete;
    GlyphFaces& operator=(const GlyphFaces&) = delete;

    // A font file tried after the console's face and before the system's
    // fallbacks, in the order added. False when it cannot be opened.
    bool addFile(const std::string& path);

    // The code point's monochrome image, as the glyph lists make theirs,
    // from the first face that has it. False when none has it.
    bool render(char32_t codePoint, GlyphImage* image);

private:
    struct Faces;
    std::unique_ptr<Faces> faces;
};

} // namespace platform
} // namespace vorlik
