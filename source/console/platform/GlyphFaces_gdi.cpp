// Glyphs on demand from GDI glyph outlines on Windows: the console's face,
// then faces Windows ships for other scripts, each asked whether it has the
// character (GetGlyphIndicesW) before its 1-bit outline bitmap is taken, as
// the glyph lists take theirs.
#include "platform/GlyphFaces.h"

#include "platform/Windows.h"

#include <cstddef>
#include <vector>

namespace vorlik {
namespace platform {

namespace {

// Faces tried after the console's, in this order: monospace first, then the
// faces that carry symbols and the East Asian scripts.
const wchar_t* const kFallbackFaces[] = {
    L"Consolas",        L"Lucida Console", L"Segoe UI Symbol", L"MS Gothic",
    L"SimSun",          L"Malgun Gothic",  L"Microsoft YaHei", L"Arial Unicode MS",
};

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

HFONT createFont(const wchar_t* face, int size, int weight) {
    return CreateFontW(-size, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

// The code point as UTF-16; GDI's glyph calls take one unit, so characters
// past the Basic Multilingual Plane are left to the fallback (a box).
bool oneUnit(char32_t c, wchar_t* unit) {
    if (c > 0xFFFF || (c >= 0xD800 && c < 0xE000))
        return false;
    *unit = static_cast<wchar_t>(c);
    return true;
}

bool hasGlyph(HDC dc, wchar_t unit) {
    WORD index = 0xFFFF;
    return GetGlyphIndicesW(dc, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
           index != 0xFFFF;
}

// GDI's 1-bit bitmap, rows top-down and padded to 4 bytes, turned bottom-up
// and packed to the byte, placed as wglUseFontBitmaps places its glyphs.
bool outlineImage(HDC dc, wchar_t unit, GlyphImage* image) {
    GLYPHMETRICS metrics;
    DWORD size = GetGlyphOutlineW(dc, unit, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR)
        return false;
    *image = GlyphImage();
    image->xmove = static_cast<float>(metrics.gmCellIncX);
    image->ymove = 0.0f;
    if (size == 0)
        return true;
    const int width = static_cast<int>(metrics.gmBlackBoxX);
    const int height = static_cast<int>(metrics.gmBlackBoxY);
    const std::size_t pitch = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    if (width <= 0 || height <= 0 || size != pitch * static_cast<std::size_t>(height))
        return false;
    std::vector<unsigned char> gdi(size);
    if (GetGlyphOutlineW(dc, unit, GGO_BITMAP, &metrics, size, gdi.data(), &kIdentity) ==
        GDI_ERROR)
        return false;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    image->width = width;
    image->height = height;
    image->xorig = static_cast<float>(-metrics.gmptGlyphOrigin.x);
    image->yorig = static_cast<float>(height - metrics.gmptGlyphOrigin.y);
    image->bits.resize(rowBytes * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
        for (std::size_t b = 0; b < rowBytes; ++b)
            image->bits[static_cast<std::size_t>(height - 1 - r) * rowBytes + b] =
                gdi[static_cast<std::size_t>(r) * pitch + b];
    return true;
}

} // namespace

struct GlyphFaces::Faces {
    HDC dc = nullptr;
    std::vector<HFONT> fonts; // the console's face first, then the fallbacks
};

GlyphFaces::GlyphFaces(const std::string& face, int size) : faces(new Faces) {
    faces->dc = CreateCompatibleDC(nullptr);
    std::wstring name(face.begin(), face.end()); // face names are ASCII
    if (HFONT own = createFont(name.c_str(), size, FW_BOLD))
        faces->fonts.push_back(own);
    for (const wchar_t* fallback : kFallbackFaces)
        if (HFONT font = createFont(fallback, size, FW_BOLD))
            faces->fonts.push_back(font);
}

GlyphFaces::~GlyphFaces() {
    for (HFONT font : faces->fonts)
        DeleteObject(font);
    if (faces->dc)
        DeleteDC(faces->dc);
}

// A host's file would need its face's name, which GDI does not tell from the
// file; the host installs it for the process (AddFontResourceEx) instead.
bool GlyphFaces::addFile(const std::string&) {
    return false;
}

bool GlyphFaces::render(char32_t codePoint, GlyphImage* image) {
    wchar_t unit;
    if (!faces->dc || !oneUnit(codePoint, &unit))
        return false;
    for (HFONT font : faces->fonts) {
        HGDIOBJ replaced = SelectObject(faces->dc, font);
        if (!replaced || replaced == HGDI_ERROR)
            continue;
        const bool drawn = hasGlyph(faces->dc, unit) && outlineImage(faces->dc, unit, image);
        SelectObject(faces->dc, replaced);
        if (drawn)
            return true;
    }
    return false;
}

} // namespace platform
} // namespace vorlik
