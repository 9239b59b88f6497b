#include "font/ConsoleFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlik {

const char* const ConsoleFont::kFace = "Courier New";

int ConsoleFont::scaledSize(int base, float scale) {
    return std::clamp(static_cast<int>(std::lround(base * static_cast<double>(scale))), 1,
                      kMaxSize);
}

float ConsoleFont::saneScale(float scale) {
    return scale >= 0.25f && scale <= 16.0f ? scale : 1.0f;
}

std::unique_ptr<GlyphImages> loadFontImages(const std::string& face, int size) {
    std::unique_ptr<GlyphImages> images(new GlyphImages());
    if (platform::loadGlyphImages(face, size, images->glyph))
        return images;
    std::fprintf(stderr, "vorlik: cannot load the font face \"%s\"; console text is not drawn\n",
                 face.c_str());
    return nullptr;
}

void ConsoleFont::build(int size, bool roomForMore) {
    size_ = size;
    images_ = loadFontImages(kFace, size);
    buildGlyphAtlas(images_.get(), &atlas_, roomForMore);
    use_ = GlyphUse();
    faces_.reset(); // the next character opens the faces at the new size
}

ConsoleFont::ConsoleFont()
    : rasterise_([this](char32_t c, platform::GlyphImage* image) {
          if (!faces_) {
              faces_.reset(new platform::GlyphFaces(kFace, size_));
              for (const std::string& file : fallbackFonts_)
                  faces_->addFile(file);
          }
          return faces_->render(c, image);
      }) {}

const AtlasGlyph* ConsoleFont::glyphFor(char32_t codePoint) {
    return atlasGlyph(&atlas_, codePoint, rasterise_, &use_);
}

bool ConsoleFont::addFallbackFont(const std::string& path) {
    platform::GlyphFaces check(kFace, size_);
    if (!check.addFile(path))
        return false;
    fallbackFonts_.push_back(path);
    // Characters already stood in for by another face or U+FFFD keep their
    // glyphs until the font changes (or a full atlas drops them); the file
    // serves those not seen yet.
    if (faces_)
        faces_->addFile(path);
    return true;
}

} // namespace vorlik
