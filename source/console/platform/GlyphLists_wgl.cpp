// Glyphs from a GDI font: each image as wglUseFontBitmaps would compile it.
#include "platform/GlyphLists.h"

#include "platform/Windows.h"

#include <cstddef>
#include <vector>

namespace vorlik {
namespace platform {

namespace {

// The window class and title the console's host window is found by. A host
// whose GLUT registers another class (freeglut registers "FREEGLUT") is not
// found: GetDC then hands out the screen's device context, which serves as well,
// since the font only needs some device context to be selected into.
const char kWindowClass[] = "GLUT";
const char kWindowTitle[] = "Vorlik Demo";

HFONT createFont(const std::string& face, int size) {
    return CreateFontA(-size,               // character height without internal leading
                       0, 0, 0,             // width, escapement, orientation
                       FW_BOLD,             // weight 700
                       FALSE, FALSE, FALSE, // italic, underline, strike-out
                       ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       0, // default pitch, any family
                       face.c_str());
}

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The image and placement the list of c draws, as wglUseFontBitmaps compiles
// it: GDI's 1-bit bitmap, rows top-down and each padded to 4 bytes, turned
// bottom-up and packed to the byte; the origin gmptGlyphOrigin.x left of the
// image and gmptGlyphOrigin.y below its top row; the advance the cell's. A
// glyph without an image (the space) is an empty bitmap with the advance. False
// when GDI's answer is not one the lists can have been made from.
bool glyphImage(HDC dc, int c, GlyphImage* image) {
    GLYPHMETRICS metrics;
    DWORD size = GetGlyphOutlineA(dc, c, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR)
        return false;
    *image = GlyphImage();
    image->xmove = static_cast<float>(metrics.gmCellIncX);
    image->ymove = static_cast<float>(metrics.gmCellIncY);
    if (size == 0)
        return true;
    const int width = static_cast<int>(metrics.gmBlackBoxX);
    const int height = static_cast<int>(metrics.gmBlackBoxY);
    const std::size_t pitch = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    if (width <= 0 || height <= 0 || size != pitch * static_cast<std::size_t>(height))
        return false;
    std::vector<unsigned char> gdi(size);
    GLYPHMETRICS again;
    if (GetGlyphOutlineA(dc, c, GGO_BITMAP, &again, size, gdi.data(), &kIdentity) == GDI_ERROR ||
        again.gmBlackBoxX != metrics.gmBlackBoxX || again.gmBlackBoxY != metrics.gmBlackBoxY ||
        again.gmptGlyphOrigin.x != metrics.gmptGlyphOrigin.x ||
        again.gmptGlyphOrigin.y != metrics.gmptGlyphOrigin.y ||
        again.gmCellIncX != metrics.gmCellIncX || again.gmCellIncY != metrics.gmCellIncY)
        return false;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    image->width = width;
    image->height = height;
    image->xorig = static_cast<float>(-metrics.gmptGlyphOrigin.x);
    image->yorig = static_cast<float>(height - metrics.gmptGlyphOrigin.y);
    image->bits.resize(rowBytes * height);
    for (int r = 0; r < height; ++r)
        for (std::size_t b = 0; b < rowBytes; ++b)
            image->bits[(height - 1 - r) * rowBytes + b] = gdi[r * pitch + b];
    return true;
}

// The font selected into dc while use runs.
template <typename Use> bool onDeviceContext(HDC dc, HFONT font, Use& use) {
    HGDIOBJ replaced = SelectObject(dc, font);
    if (!replaced || replaced == HGDI_ERROR)
        return false;
    const bool ok = use(dc);
    SelectObject(dc, replaced);
    return ok;
}

// The font selected into the host's device context (or the screen's) while
// use runs; false when there is neither font nor device context. The window
// found by class and title may be another program's or another thread's and
// close at any moment: between the lookup and GetDC, or while use reads the
// glyphs. When its device context cannot be had or use fails on it, use runs
// again on the screen's, which serves as well.
template <typename Use> bool withFont(const std::string& face, int size, Use use) {
    HFONT font = createFont(face, size);
    if (!font)
        return false;
    bool ok = false;
    if (HWND window = FindWindowA(kWindowClass, kWindowTitle)) {
        if (HDC dc = GetDC(window)) {
            ok = onDeviceContext(dc, font, use);
            ReleaseDC(window, dc);
        }
    }
    if (!ok) {
        if (HDC screen = GetDC(nullptr)) {
            ok = onDeviceContext(screen, font, use);
            ReleaseDC(nullptr, screen);
        }
    }
    DeleteObject(font);
    return ok;
}

} // namespace

bool loadGlyphImages(const std::string& face, int size, GlyphImage images[96]) {
    return withFont(face, size, [images](HDC dc) {
        for (int c = 32; c < 128; ++c)
            if (!glyphImage(dc, c, &images[c - 32]))
                return false;
        return true;
    });
}

} // namespace platform
} // namespace vorlik
