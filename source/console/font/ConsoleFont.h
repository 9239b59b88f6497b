// The console's font as data: the 96 glyph images of its face at one size,
// the glyph atlas made from them, and in extended mode every other character
// drawn so far, rasterised from the platform's faces and the host's fallback
// files. No GL: the renderers make what they draw with from the atlas.
// Internal to the library.
#pragma once

#include <vorlik/ConsoleFrame.h>

#include "font/GlyphAtlas.h"
#include "platform/GlyphFaces.h"
#include "platform/GlyphLists.h"

#include <memory>
#include <string>
#include <vector>

namespace vorlik {

// The 96 images of a face at a pixel size, with no GL call; null, with one
// line on standard error, when the face cannot be loaded.
std::unique_ptr<GlyphImages> loadFontImages(const std::string& face, int size);

class ConsoleFont {
public:
    ConsoleFont();
    ConsoleFont(const ConsoleFont&) = delete; // the rasteriser holds `this`
    ConsoleFont& operator=(const ConsoleFont&) = delete;

    static const char* const kFace; // "Courier New", or what the platform finds for it
    static constexpr int kMaxSize = 256; // pixels: far past any screen, and glyph images stay small

    // The pixel size drawn for a size at display scale 1 and this scale,
    // within 1 to kMaxSize.
    static int scaledSize(int base, float scale);
    // A display scale no screen has (zero, negative, not a number) is taken as 1.
    static float saneScale(float scale);

    // The glyphs at this size, and a new atlas (a new generation) from them;
    // roomForMore: extended mode's characters will join it. A face that cannot
    // be loaded gives no images and an empty atlas.
    void build(int size, bool roomForMore);
    int size() const { return size_; }
    const GlyphImages* images() const { return images_.get(); } // null: none
    GlyphAtlas& atlas() { return atlas_; }
    const GlyphAtlas& atlas() const { return atlas_; }

    // Extended mode: the glyph of any code point, added to the atlas the first
    // time (see atlasGlyph); the faces open with the first that needs them.
    const AtlasGlyph* glyphFor(char32_t codePoint);
    // A frame starts laying out: glyphs glyphFor gives from here on are this
    // frame's, which a full atlas keeps when it makes room (GlyphUse).
    void newFrame() { use_.newFrame(); }
    const GlyphUse& use() const { return use_; }
    // A font file whose glyphs stand in for characters the face lacks, kept
    // for every later size. False when it cannot be opened as a face.
    bool addFallbackFont(const std::string& path);

private:
    int size_ = 0;
    std::unique_ptr<GlyphImages> images_;
    GlyphAtlas atlas_;
    GlyphUse use_;                                // when each added glyph was last drawn
    std::unique_ptr<platform::GlyphFaces> faces_; // made with the first character that needs them
    std::vector<std::string> fallbackFonts_;      // the host's, in the order added
    GlyphRasteriser rasterise_; // through faces_, made once: glyphFor runs for every character drawn
};

} // namespace vorlik
