// Glyphs from a GDI font, compiled into display lists by WGL.
#include "GlyphLists.h"

#include "../GL.h" // <windows.h> first, then the GL headers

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

} // namespace

bool buildGlyphLists(const std::string& face, int size, unsigned listBase) {
    HFONT font = createFont(face, size);
    if (!font)
        return false;
    HWND window = FindWindowA(kWindowClass, kWindowTitle);
    HDC dc = GetDC(window); // no window: the screen's device context
    if (!dc) {
        DeleteObject(font);
        return false;
    }
    HGDIOBJ replaced = SelectObject(dc, font);
    bool built = compileGlyphs(dc, listBase);
    SelectObject(dc, replaced);
    DeleteObject(font);
    ReleaseDC(window, dc);
    return built;
}

} // namespace platform
} // namespace vorlik
