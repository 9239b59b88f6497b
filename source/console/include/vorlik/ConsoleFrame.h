// vorlik: what the console draws in one frame, apart from how it is drawn.
//
// Index
//   - FrameText     one text call: where, in which colour, which characters
//   - ConsoleFrame  the band, its boxes and every text of the frame
//
// Console::buildFrame fills a ConsoleFrame with no GL call; a renderer draws
// it. Coordinates are pixels with the origin at the bottom left; each item
// says whether it is a window pixel or a pixel of the viewport.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

struct FrameText {
    bool windowPos;     // at a window pixel (the prompt row), else through the viewport
    int x, y;           // windowPos: glyphs start at window pixel (x - 1, y - 1); else the
                        //   first glyph's origin is viewport pixel (x, y), and nothing of
                        //   the text is drawn when that point lies outside the viewport
    float r, g, b;      // opaque
    const char* text;   // not owned: valid until the console's lines or prompt change
    std::size_t length; // bytes; those outside 32..127 draw nothing and do not advance
};

struct ConsoleFrame {
    int viewport[4] = {0, 0, 0, 0};   // x, y, width, height as the host left it
    bool drawn = false;               // false: closed or an empty viewport, nothing to draw
    int bandBox[4] = {0, 0, 0, 0};    // scissor box of the band: window x, y, width, height
    float bandQuad[4] = {0, 0, 0, 0}; // the band's quad: viewport x0, y0, x1, y1
    float bandColor[4] = {0.8f, 0.2f, 0.3f, 0.75f}; // alpha from "console.blend"
    bool textShown = false;                         // false while the band is under 8 pixels tall
    int textBox[4] = {0, 0, 0, 0}; // scissor box of the text: window x, y, width, height
    std::vector<FrameText> texts;  // in drawing order: the prompt row first, then the rows
    std::size_t promptTexts = 0;   // how many of texts belong to the prompt row
    bool marker = false;           // the scrolled-back marker row is among the texts (last)

    // The frame's own characters; texts point into them or into the scrollback.
    std::string prompt, cursor, markerText;
};

} // namespace vorlik
