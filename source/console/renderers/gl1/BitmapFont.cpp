// The bitmap font: the glyphs' images from the font part, display lists made
// from them where the context has them, and the two text routines that run
// the lists.
#include <vorlik/Display.h>

#include "layout/GlyphPlacement.h"
#include "platform/GL.h"
#include "font/ConsoleFont.h"
#include "platform/GlyphLists.h"
#include "renderers/GLRenderers.h"
#include "renderers/gl1/WindowRaster.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace vorlik {

void setWindowRasterPos(int x, int y) {
    glPushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A zero-sized viewport at (x - 1, y - 1) maps the centre of the clip
    // volume to that pixel: the position is valid wherever the pixel lies.
    glViewport(pixelBefore(x), pixelBefore(y), 0, 0);
    glRasterPos4f(0.0f, 0.0f, 0.0f, 1.0f);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

namespace {

const int kGlyphCount = 96;    // characters 32..127
const int kFormatBuffer = 256; // the format forms draw at most 255 characters

// Runs the glyph lists for the bytes 32..127 of the text, in order; every other
// byte is skipped, so it never runs a list of the application's. The list base
// must already be listBase - 32.
void callGlyphs(const char* text, std::size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end) {
        while (p < end && (*p < 32 || *p > 127))
            ++p;
        const unsigned char* run = p;
        while (p < end && *p >= 32 && *p <= 127)
            ++p;
        if (p > run)
            glCallLists(static_cast<GLsizei>(p - run), GL_UNSIGNED_BYTE, run);
    }
}

void windowPosText(BitmapFont* font, int x, int y, const char* text, std::size_t length) {
    glDisable(GL_DEPTH_TEST);
    setWindowRasterPos(x, y);
    glPushAttrib(GL_LIST_BIT);
    glListBase(font->listBase - 32);
    callGlyphs(text, length);
    glPopAttrib();
    glEnable(GL_DEPTH_TEST);
}

void rasterPosText(BitmapFont* font, int x, int y, const char* text, std::size_t length) {
    glDisable(GL_DEPTH_TEST);
    glRasterPos2f(static_cast<GLfloat>(x), static_cast<GLfloat>(y));
    glListBase(font->listBase - 32); // left so: the console's renderer relies on nothing else
    callGlyphs(text, length);
    glEnable(GL_DEPTH_TEST);
}

std::size_t formatInto(char (&buffer)[kFormatBuffer], const char* format, va_list args) {
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return 0;
    return n < kFormatBuffer ? static_cast<std::size_t>(n) : kFormatBuffer - 1;
}

} // namespace

namespace {

// Lists base .. base + 95, each drawing its glyph's image with glBitmap at the
// raster position and moving the position by the glyph's advance (a space
// has an advance and no image). No images: lists that draw nothing.
GLuint compileGlyphLists(const GlyphImages* images) {
    const GLuint base = glGenLists(kGlyphCount);
    // The images are copied into the lists at compile time, under these
    // unpack rules; the caller's rules come back afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    static const GLubyte kNoImage[4] = {0, 0, 0, 0}; // a pointer, even for 0 x 0
    for (int i = 0; i < kGlyphCount; ++i) {
        glNewList(base + i, GL_COMPILE);
        if (images) {
            const platform::GlyphImage& g = images->glyph[i];
            glBitmap(g.width, g.height, g.xorig, g.yorig, g.xmove, g.ymove,
                     g.bits.empty() ? kNoImage : g.bits.data());
        }
        glEndList();
    }
    glPopClientAttrib();
    return base;
}

} // namespace

BitmapFont::BitmapFont(const std::string& face, int size)
    : BitmapFont(face, size, renderers::detectContext().fixedFunction) {}

BitmapFont::BitmapFont(const std::string& face, int size, bool displayLists)
    : listBase(0), images(loadFontImages(face, size).release()) {
    if (displayLists)
        listBase = compileGlyphLists(images);
}

BitmapFont::BitmapFont(const GlyphImages* source, bool displayLists)
    : listBase(0), images(source ? new GlyphImages(*source) : nullptr) {
    if (displayLists)
        listBase = compileGlyphLists(images);
}

BitmapFont::~BitmapFont() {
    delete images;
    if (listBase != 0)
        glDeleteLists(listBase, kGlyphCount);
}

void printWindowPos(BitmapFont* font, int x, int y, const char* format, ...) {
    if (!format)
        return;
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::size_t length = formatInto(buffer, format, args);
    va_end(args);
    windowPosText(font, x, y, buffer, length);
}

void printWindowPos(BitmapFont* font, int x, int y, const std::string& text) {
    windowPosText(font, x, y, text.data(), text.size());
}

void printRasterPos(BitmapFont* font, int x, int y, const char* format, ...) {
    if (!format)
        return;
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::size_t length = formatInto(buffer, format, args);
    va_end(args);
    rasterPosText(font, x, y, buffer, length);
}

void printRasterPos(BitmapFont* font, int x, int y, const std::string& text) {
    rasterPosText(font, x, y, text.data(), text.size());
}

} // namespace vorlik
