// Glyphs on demand from FreeType: the console's face, the host's files, and
// the faces the platform's font lookup (FontFile.h) offers for a code point.
// Faces open the first time a glyph needs them and stay open with the font.
#include "platform/GlyphFaces.h"

#include "platform/FontFile.h"
#include "platform/FreeTypeGlyph.h"

#include <vector>

namespace vorlik {
namespace platform {

struct GlyphFaces::Faces {
    FT_Library library = nullptr;
    std::string name;
    int size = 0;
    bool started = false;           // the console's face was looked for
    std::vector<FT_Face> own;       // the console's face, then the host's files
    std::vector<FT_Face> fallbacks; // the system's, in the order they were first needed
    std::vector<std::string> fallbackFiles;

    FT_Face open(const std::string& file, int index) {
        FT_Face face = nullptr;
        if (!library || FT_New_Face(library, file.c_str(), index, &face) != 0)
            return nullptr;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        return face;
    }

    void start() {
        if (started)
            return;
        started = true;
        std::string file;
        int index = 0;
        if (findFontFile(name, size, &file, &index))
            if (FT_Face face = open(file, index))
                own.insert(own.begin(), face);
    }

    static bool has(FT_Face face, char32_t c) { return FT_Get_Char_Index(face, c) != 0; }

    // A face of the system's that has c and is not open yet, or null.
    FT_Face findFallback(char32_t c) {
        FT_Face chosen = nullptr;
        findFallbackFontFiles(c, size, [&](const std::string& file, int index) {
            const std::string key = file + '#' + std::to_string(index);
            for (const std::string& known : fallbackFiles)
                if (known == key)
                    return false; // open already, and it lacked c
            FT_Face face = open(file, index);
            if (!face)
                return false;
            fallbackFiles.push_back(key);
            fallbacks.push_back(face);
            if (!has(face, c))
                return false;
            chosen = face;
            return true;
        });
        return chosen;
    }

    FT_Face faceFor(char32_t c) {
        start();
        for (FT_Face face : own)
            if (has(face, c))
                return face;
        for (FT_Face face : fallbacks)
            if (has(face, c))
                return face;
        return findFallback(c);
    }
};

GlyphFaces::GlyphFaces(const std::string& face, int size) : faces(new Faces) {
    faces->name = face;
    faces->size = size;
    if (FT_Init_FreeType(&faces->library) != 0)
        faces->library = nullptr;
}

GlyphFaces::~GlyphFaces() {
    for (std::vector<FT_Face>* list : {&faces->own, &faces->fallbacks})
        for (FT_Face face : *list)
            FT_Done_Face(face);
    if (faces->library)
        FT_Done_FreeType(faces->library);
}

bool GlyphFaces::addFile(const std::string& path) {
    FT_Face face = faces->open(path, 0);
    if (face)
        faces->own.push_back(face);
    return face != nullptr;
}

bool GlyphFaces::render(char32_t codePoint, GlyphImage* image) {
    FT_Face face = faces->library ? faces->faceFor(codePoint) : nullptr;
    if (!face)
        return false;
    *image = loadImage(face, codePoint);
    return true;
}

} // namespace platform
} // namespace vorlik
