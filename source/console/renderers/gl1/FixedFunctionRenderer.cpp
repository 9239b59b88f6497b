// The fixed-function renderer: the band as an immediate-mode quad, the text
// through the font's display lists or the fast text path that draws the same
// pixels (FastText.cpp). It runs on OpenGL 1.1 up to any compatibility profile.
//
// GL contract. Needs the host's context current and nothing else of it.
//   Pushed and restored: GL_SCISSOR_BIT, GL_ENABLE_BIT, GL_TRANSFORM_BIT and
//     GL_DEPTH_BUFFER_BIT (enables, scissor box, matrix mode, depth state), and
//     both the projection and the modelview matrix.
//   The text routines also push and restore GL_TRANSFORM_BIT | GL_VIEWPORT_BIT
//     and GL_LIST_BIT around the prompt. The fast text path (FastText.cpp), which
//     draws the same pixels from a texture of cached rows, pushes and restores
//     its enables, texture, colour-buffer, viewport, transform, polygon and
//     pixel-store state, and leaves the same raster position, colour and list
//     base as the text routines would.
//   Disabled inside the push, so restored: lighting, depth test, face culling,
//     2D texturing.
//   Left as the console set them: the blend function (GL_SRC_ALPHA,
//     GL_ONE_MINUS_SRC_ALPHA), the current colour, the current normal (0, 0, 1),
//     the current raster position and the list base (the font's listBase - 32).
//   The fills under selected text are quads in the text box's scissor, drawn
//     with the band's blending at alpha 1, so opaque.
//   A frame of extended mode's characters (ConsoleFrame::unicodeText) is drawn
//     as glyph quads over the atlas texture instead (AtlasText.cpp), which
//     pushes and restores its own state and leaves the last text's colour; the
//     raster position and list base are then left as they were.
//   Touches nothing at all while the console is closed.
#include "renderers/GLRenderers.h"

#include "font/GlyphAtlas.h"
#include "renderers/gl1/AtlasText.h"
#include "renderers/gl1/FastText.h"
#include "platform/GL.h"
#include "platform/GlyphLists.h"

#include <memory>
#include <string>

namespace vorlik {
namespace renderers {

namespace {

void drawBackground(const ConsoleFrame& f) {
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor4f(f.bandColor[0], f.bandColor[1], f.bandColor[2], f.bandColor[3]);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(f.bandQuad[0], f.bandQuad[1]);
    glVertex2f(f.bandQuad[0], f.bandQuad[3]);
    glVertex2f(f.bandQuad[2], f.bandQuad[3]);
    glVertex2f(f.bandQuad[2], f.bandQuad[1]);
    glEnd();
}

// The fills under the text (a selection), opaque, inside the text box's scissor.
// Their corners are window pixels; the projection counts from the viewport.
void drawRects(const ConsoleFrame& f) {
    if (f.rects.empty())
        return;
    glBegin(GL_QUADS);
    for (const FrameRect& r : f.rects) {
        glColor4f(r.r, r.g, r.b, 1.0f);
        const float x0 = static_cast<float>(r.x0 - f.viewport[0]);
        const float y0 = static_cast<float>(r.y0 - f.viewport[1]);
        const float x1 = static_cast<float>(r.x1 - f.viewport[0]);
        const float y1 = static_cast<float>(r.y1 - f.viewport[1]);
        glVertex2f(x0, y0);
        glVertex2f(x0, y1);
        glVertex2f(x1, y1);
        glVertex2f(x1, y0);
    }
    glEnd();
}

// The text calls one by one, each glyph through the font's display lists;
// the rows' raster positions go through the matrices, as they always have.
void drawThroughLists(BitmapFont* font, const ConsoleFrame& f) {
    for (const FrameText& t : f.texts) {
        glColor3f(t.r, t.g, t.b);
        const std::string text(t.text, t.length);
        if (t.windowPos)
            printWindowPos(font, t.x, t.y, text);
        else
            printRasterPos(font, t.x, t.y, text);
    }
}

// The texts through the fast text path or the font's lists.
void drawListText(BitmapFont* font, const ConsoleFrame& f) {
    if (!f.textShown || !font)
        return;
    glScissor(f.textBox[0], f.textBox[1], f.textBox[2], f.textBox[3]);
    glEnable(GL_SCISSOR_TEST);
    drawRects(f);
    const std::uint64_t generation = f.atlas ? f.atlas->generation : 0;
    if (!fasttext::draw(font, generation, f.texts.data(), f.texts.size(), f.viewport, f.textBox))
        drawThroughLists(font, f);
    glDisable(GL_SCISSOR_TEST);
}

class FixedFunctionRenderer : public GLRenderer {
public:
    void viewport(int v[4]) override { glGetIntegerv(GL_VIEWPORT, v); }

    // The same calls in the same order as ever; only the viewport query, which
    // changes no state, comes first (viewport()).
    void draw(const ConsoleFrame& f) override {
        glPushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        // Hosts commonly leave back-face culling and 2D texturing on; either would
        // hide the band or paint a host texture over it. Both come back with the pop.
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (!f.drawn) { // an empty viewport: nothing to draw, and glOrtho rejects it
            glPopAttrib();
            return;
        }
        glDisable(GL_DEPTH_TEST);
        setUp(f);
        glScissor(f.bandBox[0], f.bandBox[1], f.bandBox[2], f.bandBox[3]);
        glEnable(GL_SCISSOR_TEST);
        drawBackground(f);
        drawText(f);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glPopAttrib();
    }

    // A frame of extended mode's characters goes through the atlas texture;
    // any other through the font's lists.
    void drawText(const ConsoleFrame& f) override {
        if (!f.unicodeText) {
            drawListText(font_.get(), f);
            return;
        }
        if (!f.textShown)
            return;
        glScissor(f.textBox[0], f.textBox[1], f.textBox[2], f.textBox[3]);
        glEnable(GL_SCISSOR_TEST);
        atlasTexture.draw(f);
        glDisable(GL_SCISSOR_TEST);
    }

    BitmapFont* font() override { return font_.get(); }

    // A new font: its display lists from the atlas's grid, made before the
    // old font goes, so they never reuse its list names; the fast text path's
    // rows of the old font go with it.
    void atlasChanged(const GlyphAtlas& atlas) override {
        const std::unique_ptr<GlyphImages> images = gridImages(atlas);
        std::unique_ptr<BitmapFont> next(new BitmapFont(images.get(), true));
        if (font_)
            fasttext::forgetFont(font_.get());
        font_ = std::move(next);
    }
    ~FixedFunctionRenderer() override {
        if (font_ && !abandoned_)
            fasttext::forgetFont(font_.get());
    }
    void abandon() override {
        if (font_) {
            fasttext::forgetFont(font_.get(), false);
            font_->listBase = 0; // the lists went with the context
        }
        atlasTexture.forget();
        abandoned_ = true;
    }

private:
    static void setUp(const ConsoleFrame& f) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, f.viewport[2], 0.0, f.viewport[3], -1.0, 1.0); // one unit is one pixel
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }

    std::unique_ptr<BitmapFont> font_; // from the last atlas
    bool abandoned_ = false;           // the context went: no GL call from here on
    atlastext::AtlasTexture atlasTexture; // extended mode's characters
};

} // namespace

unsigned long fixedFunctionAtlasRows() {
    return atlastext::rowsUploaded();
}

GLRenderer* makeFixedFunctionRenderer() {
    return new FixedFunctionRenderer();
}

} // namespace renderers
} // namespace vorlik
