// The console renderer: a translucent band over the host's frame, the prompt
// near its lower edge and the scrollback above it, newest first.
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
//   Writes the viewport's width and height into the console's size cells.
//   Touches nothing at all while the console is closed.
#include <vorlik/Console.h>

#include "FastText.h"
#include "GL.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorlik {

namespace {

const double kSlideSeconds = 0.75;
const double kBlinkPeriod = 4.0 / 3.0;
const double kBlinkShown = 2.0 / 3.0;
const int kTextLeft = 5;
const int kPromptRaise = 7;      // the prompt's baseline above the band's lower edge
const int kRowGap = 5;           // row spacing is fontSize + kRowGap
const int kMinTextBand = 8;      // below this the text box would have no height
const double kMaxBand = 1 << 28; // pixels; the band's height never goes beyond

void setColor(const ConsoleColor& c) {
    glColor3f(c.r, c.g, c.b);
}

const ConsoleColor& lineColor(const Console& console, int flags) {
    if (flags & LINE_FUNCTION)
        return console.functionColor;
    if (flags & LINE_ERROR)
        return console.errorColor;
    return console.textColor;
}

void drawBackground(int w, int h, float alpha) {
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor4f(0.8f, 0.2f, 0.3f, alpha);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, static_cast<float>(h - 1));
    glVertex2f(static_cast<float>(w - 1), static_cast<float>(h - 1));
    glVertex2f(static_cast<float>(w - 1), 0.0f);
    glEnd();
}

// The text calls one by one, each glyph through the font's display lists.
void drawThroughLists(BitmapFont* font, const std::vector<fasttext::Piece>& pieces) {
    for (const fasttext::Piece& p : pieces) {
        setColor(p.color);
        const std::string text(p.text, p.length);
        if (p.windowPos)
            printWindowPos(font, p.x, p.y, text);
        else
            printRasterPos(font, p.x, p.y, text);
    }
}

} // namespace

double Console::height() {
    float f = static_cast<float>(*windowHeight);
    double elapsed = slideTimer.elapsed();
    if (elapsed > kSlideSeconds)
        sliding = false;
    if (sliding)
        f = static_cast<float>(elapsed * 4.0 / 3.0 * f);
    // "console.overlay" may hold any float: keep the band within a range whose
    // pixel arithmetic fits an int, far past any window.
    const double band = static_cast<double>(overlay.getFloat() * f);
    return std::isnan(band) ? 0.0 : std::clamp(band, -kMaxBand, kMaxBand);
}

bool Console::cursorOn() {
    double e = blinkTimer.elapsed();
    if (e > kBlinkPeriod) {
        blinkTimer.reset();
        return true;
    }
    return e <= kBlinkShown;
}

void Console::render() {
    catchUpForFrame(); // lines other threads printed; the console's own variables
    if (!open)
        return;
    glPushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    // Hosts commonly leave back-face culling and 2D texturing on; either would
    // hide the band or paint a host texture over it. Both come back with the pop.
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    *windowWidth = viewport[2];
    *windowHeight = viewport[3];
    const int w = viewport[2], h = viewport[3];
    if (w <= 0 || h <= 0) { // an empty viewport: nothing to draw, and glOrtho rejects it
        glPopAttrib();
        return;
    }
    glDisable(GL_DEPTH_TEST);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0); // one unit is one pixel
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glScissor(1, static_cast<GLint>(h - height()), w, h);
    glEnable(GL_SCISSOR_TEST);
    CVar blend("console.blend", 0.75f);
    drawBackground(w, h, blend.getFloat());
    drawLines();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void Console::drawLines() {
    const int fs = fontSize, s = scrollOffset;
    const int W = *windowWidth, H = *windowHeight;
    const int h = static_cast<int>(height());
    static CVar maxLines("console.max_lines", 200);
    if (h < kMinTextBand)
        return; // the text box would be empty: no text until the band grows

    const GLint textBox[4] = {1, static_cast<GLint>(H - height() + 1), W, h - 8};
    glScissor(textBox[0], textBox[1], textBox[2], textBox[3]);
    glEnable(GL_SCISSOR_TEST);
    int rows = h / fs + s / fs;

    // The frame's text calls, reused from frame to frame.
    static std::vector<fasttext::Piece> pieces;
    static std::string prompt;
    pieces.clear();
    const char cursor = cursorOn() ? '_' : ' ';
    prompt.assign("] ").append(commandLine).push_back(cursor);
    const int yp = H - h + kPromptRaise;
    pieces.push_back({true, kTextLeft, yp - s, commandColor, prompt.data(), prompt.size()});

    // Characters per row; a viewport too narrow for one character shows no lines.
    const int perRow = static_cast<int>(W * 1.65 / fs);
    int y = yp + fs + kRowGap;
    int drawn = 0;
    for (int n = 1; n < rows && perRow > 0; ++n) {
        if (drawn >= maxLines.getInt())
            break;
        if (static_cast<std::size_t>(n - 1) >= scrollback.size())
            break;
        const ConsoleLine& line = scrollback[n - 1];
        if (line.flags & LINE_HIDDEN) {
            ++rows; // hidden lines take no row
            continue;
        }
        const ConsoleColor& color = lineColor(*this, line.flags);
        const std::size_t length = line.text.size();
        const int k = static_cast<int>(length / perRow);
        drawn += k + 1;
        // Pieces go bottom-up, so the first piece is the highest.
        for (int j = k; j >= 0; --j) {
            if (j < k) {
                --rows;
                y += fs + kRowGap;
            }
            const std::size_t start = static_cast<std::size_t>(j) * perRow;
            pieces.push_back({false, kTextLeft, y - s, color, line.text.data() + start,
                              std::min<std::size_t>(perRow, length - start)});
        }
        y += fs + kRowGap;
    }

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!fasttext::draw(font, pieces.data(), pieces.size(), viewport, textBox))
        drawThroughLists(font, pieces);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace vorlik
