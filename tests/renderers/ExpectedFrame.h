// Expected frames for the renderer tests: the scene's colour, the band's
// rectangle blended over it, and each text where the console's font lights it,
// cut to the text box. Boxes are window pixels, [x0, x1) x [y0, y1).
#pragma once

#include "OffscreenGL.h"

#include <vorlik/Console.h>

#include <string>
#include <utility>
#include <vector>

namespace vorlik {
namespace test {

extern const float kScene[3]; // the colour the host "drew" before the console
Rgb sceneRgb();
Rgb rgbOf(const ConsoleColor& c);
Rgb bandOver(float blend); // the band's colour with alpha `blend` over the scene
bool nearRgb(Rgb a, Rgb b);

struct Box {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct ExpectedText {
    int x, y; // the first glyph's origin, window pixels
    std::string text;
    Rgb colour;
};

struct ExpectedFrame {
    Box band{0, 0, 0, 0};    // where the band's colour shows
    Box textBox{0, 0, 0, 0}; // where text may show
    float blend = 0.75f;
    std::vector<ExpectedText> texts;
};

// The pixels `font` lights for text whose first glyph's origin is at (0, 0),
// found by drawing it on a black compatibility-context framebuffer.
std::vector<std::pair<int, int>> glyphMask(BitmapFont* font, const std::string& text);

// Clears to the scene colour, renders the console once and compares every
// pixel of the window with the frame expected.
void renderAndExpect(Console* console, const ExpectedFrame& f);

void clearToScene();

// A console at the demo's figures on the compatibility context, with the
// clock set by the test; the viewport is put back afterwards.
class ConsoleGLTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
    FakeClock clock;
};

} // namespace test
} // namespace vorlik
