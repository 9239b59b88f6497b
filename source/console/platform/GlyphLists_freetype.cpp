// Glyphs from FreeType, the face's file found by the platform's font lookup
// (FontFile.h): the stand-in for GDI fonts and WGL font bitmaps on Linux and
// in the browser.
#include "platform/GlyphLists.h"

#include "platform/FontFile.h"
#include "platform/FreeTypeGlyph.h"


#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace vorlik {
namespace platform {

namespace {

// FreeType's monochrome rows run top-down with a pitch of their own; glBitmap
// wants bottom-up rows, packed to the byte.
std::vector<unsigned char> bottomUpRows(const FT_Bitmap& bitmap) {
    const unsigned rowBytes = (bitmap.width + 7) / 8;
    std::vector<unsigned char> rows(rowBytes * bitmap.rows + 1); // never empty: glBitmap reads a pointer
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const unsigned char* src = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
        unsigned char* dst = rows.data() + (bitmap.rows - 1 - r) * rowBytes;
        for (unsigned b = 0; b < rowBytes; ++b)
            dst[b] = src[b];
    }
    return rows;
}

} // namespace

GlyphImage loadImage(FT_Face face, unsigned long c) {
    GlyphImage image; // stays empty for a glyph the face lacks: it draws nothing
    if (FT_Get_Char_Index(face, c) != 0 &&
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        FT_GlyphSlot g = face->glyph;
        image.width = static_cast<int>(g->bitmap.width);
        image.height = static_cast<int>(g->bitmap.rows);
        // The origin sits bitmap_left to the left of the image and
        // (rows - bitmap_top) above its lowest row.
        image.xorig = static_cast<float>(-g->bitmap_left);
        image.yorig = static_cast<float>(static_cast<int>(g->bitmap.rows) - g->bitmap_top);
        image.xmove = static_cast<float>(g->advance.x) / 64.0f;
        image.bits = bottomUpRows(g->bitmap);
    }
    return image;
}

namespace {

// Opens the face at this pixel size and hands it to use; false when it cannot.
template <typename Use> bool withFace(const std::string& faceName, int size, Use use) {
    std::string file;
    int index = 0;
    if (!findFontFile(faceName, size, &file, &index))
        return false;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face;
    bool ok = FT_New_Face(library, file.c_str(), index, &face) == 0;
    if (ok) {
        ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
        if (ok)
            use(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

bool loadGlyphImages(const std::string& faceName, int size, GlyphImage images[96]) {
    return withFace(faceName, size, [images](FT_Face face) {
        for (unsigned c = 32; c < 128; ++c)
            images[c - 32] = loadImage(face, static_cast<unsigned char>(c));
    });
}

} // namespace platform
} // namespace vorlik
