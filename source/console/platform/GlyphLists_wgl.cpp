// Glyphs from a GDI font, compiled into display lists by WGL.
#include "platform/GlyphLists.h"

#include "platform/GL.h" // <windows.h> first, then the GL headers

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

// Whether the glyph of c has no image, as the space has.
bool imageIsEmpty(HDC dc, int c) {
    GLYPHMETRICS metrics;
    return GetGlyphOutlineA(dc, c, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity) == 0;
}

// wglUseFontBitmaps compiles a glyph without image as a glBitmap with a null
// image, which Mesa (behind Wine's opengl32) answers with GL_OUT_OF_MEMORY and
// a list that does not advance. Such glyphs are compiled here, as WGL does on
// Windows: an empty bitmap and the glyph's advance.
bool compileEmptyGlyph(HDC dc, int c, unsigned list) {
    static const GLubyte noImage[4] = {0, 0, 0, 0}; // a pointer, even for 0x0
    GLYPHMETRICS metrics;
    if (GetGlyphOutlineA(dc, c, GGO_METRICS, &metrics, 0, nullptr, &kIdentity) == GDI_ERROR)
        return false;
    glNewList(list, GL_COMPILE);
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(metrics.gmCellIncX),
             static_cast<GLfloat>(metrics.gmCellIncY), noImage);
    glEndList();
    return true;
}

// Lists listBase .. listBase + 95 for characters 32..127: each run of glyphs
// with images in one wglUseFontBitmapsA call, each glyph without on its own.
bool compileGlyphs(HDC dc, unsigned listBase) {
    const int first = 32, end = 128;
    int c = first;
    while (c < end) {
        if (imageIsEmpty(dc, c)) {
            if (!compileEmptyGlyph(dc, c, listBase + (c - first)))
                return false;
            ++c;
            continue;
        }
        int run = c;
        while (c < end && !imageIsEmpty(dc, c))
            ++c;
        if (!wglUseFontBitmapsA(dc, run, c - run, listBase + (run - first)))
            return false;
    }
    return true;
}

// The image and placement the list of c draws, as wglUseFontBitmaps compiles
// it: GDI's 1-bit bitmap, rows top-down and each padded to 4 bytes, turned
// bottom-up and packed to the byte; the origin gmptGlyphOrigin.x left of the
// image and gmptGlyphOrigin.y below its top row; the advance the cell's. A
// glyph without an image is the empty bitmap compileEmptyGlyph compiles. False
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

// Hands the console the image of every list, or none at all when any one of
// them cannot be had: the console then draws list by list. Whether it did.
bool supplyImages(HDC dc) {
    std::vector<GlyphImage> images(96);
    for (int c = 32; c < 128; ++c)
        if (!glyphImage(dc, c, &images[c - 32]))
            return false;
    for (int c = 32; c < 128; ++c)
        supplyGlyphImage(static_cast<unsigned char>(c), images[c - 32]);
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

bool buildGlyphLists(const std::string& face, int size, unsigned listBase) {
    // Lists and images from one device context; when the images cannot be
    // had from the window's, the screen's is tried for both, and lists
    // without images are still lists.
    bool built = false;
    int attempts = 0;
    withFont(face, size, [listBase, &built, &attempts](HDC dc) {
        // A build that failed on a window closing meanwhile may have left GL
        // errors of its own (Mesa answers a glyph that came without an image
        // with GL_OUT_OF_MEMORY): they are cleared before the screen's try,
        // so the host never sees them. A bounded loop, as some GLs report an
        // error forever.
        if (attempts++ > 0)
            for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
            }
        // The images are copied into the lists at compile time, under these
        // unpack rules (wglUseFontBitmaps sets the alignment of GDI's rows
        // itself); the caller's rules come back afterwards.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        built = compileGlyphs(dc, listBase);
        glPopClientAttrib();
        return built && supplyImages(dc);
    });
    return built;
}

} // namespace platform
} // namespace vorlik
