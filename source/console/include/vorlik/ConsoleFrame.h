// vorlik: what the console draws in one frame, apart from how it is drawn.
//
// Index
//   - AtlasGlyph, GlyphAtlas  the font's glyph images in one 8-bit coverage image, and in
//                             extended mode every other character drawn so far
//   - FrameGlyph              one glyph of the frame: its quad, its texels, its colour
//   - FrameRect               an opaque fill under the text
//   - FrameText               one text run, as the fixed-function renderer draws it
//   - ConsoleFrame            the band, its clip boxes and every glyph of the frame
//
// Console::buildFrame fills a ConsoleFrame with no GL call; a renderer
// (Renderer.h) draws it. Everything a renderer needs is resolved here: the
// band's rectangle and colour, each glyph's quad in window pixels with its
// rectangle in the atlas and its colour, and the two clip boxes. Coordinates
// are pixels with the origin at the bottom left of the window; rectangles are
// [x0, x1) x [y0, y1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlik {

//-----------------------------------------------------------------------------
// The glyph atlas
//-----------------------------------------------------------------------------

// One character's image in the atlas and how the text routines place it.
struct AtlasGlyph {
    int u = 0, v = 0;                 // the texel of the image's lower left pixel
    int width = 0, height = 0;        // pixels; 0 for a character that draws nothing
    float xorig = 0.0f, yorig = 0.0f; // the image's lower left is at origin - (xorig, yorig)
    float xmove = 0.0f, ymove = 0.0f; // how far the pen moves after the character
};

// The console's font as data. Owned by the console, valid until the console
// is deleted; its contents change only when the font does (setFontSize), and
// then `generation` changes with them: a renderer that uploaded the atlas
// uploads it again when the number differs from the one it uploaded.
//
// In extended mode the atlas also grows: a character outside 32..127 is
// rasterised the first time a frame draws it, from the font's face or a
// fallback face, and added in rows above those already there. Rows are only
// ever added or filled above `openRow`, so a renderer that uploaded the atlas
// when it had `revision` r and `openRow` o brings its copy up to date by
// uploading rows [o, height) once `revision` differs from r; nothing below o
// has changed. `generation` changes with the font, and when a full atlas
// makes room (the glyphs not drawn for longest go, the others move, the grid
// stays): then everything is new.
struct GlyphAtlas {
    static const int kFirst = 32, kCount = 96; // characters 32..127
    int width = 0, height = 0;            // texels; 0 x 0 when the font has no images
    std::vector<std::uint8_t> pixels;     // width * height coverage, 255 lit; row 0 the bottom
    AtlasGlyph glyphs[kCount];            // character c at glyphs[c - kFirst]
    std::uint64_t generation = 0;         // 0: never built; unique across the process

    // The characters added since the font was made, by code point. A code
    // point no face has maps to U+FFFD's glyph (or an empty box). Pointers
    // into it stay valid until the font changes.
    std::unordered_map<char32_t, AtlasGlyph> added;
    std::uint64_t revision = 0; // 0 with the font; one more with every glyph added
    int openRow = 0;            // the lowest row a later glyph may still change
    int shelfX = 0, shelfHeight = 0; // where the next glyph goes in the open shelf (the
                                     //   console writes these; renderers never need them)
};

//-----------------------------------------------------------------------------
// The frame
//-----------------------------------------------------------------------------

// One glyph, where the console's text routines would light it. Draw the atlas
// texels [u, u + x1 - x0) x [v, v + y1 - y0) onto the window pixels
// [x0, x1) x [y0, y1), each texel of coverage 128 or more in the colour,
// opaque, and only inside the frame's textBox.
struct FrameGlyph {
    int x0, y0, x1, y1; // window pixels
    int u, v;           // the atlas texel under pixel (x0, y0)
    float r, g, b;      // opaque
};

// An opaque fill in the colour over window pixels [x0, x1) x [y0, y1), only
// inside the frame's textBox: drawn after the band and before the glyphs.
struct FrameRect {
    int x0, y0, x1, y1; // window pixels
    float r, g, b;      // opaque
};

// One call of the fixed-function text routines. The other renderers draw the
// glyphs; this is what the font's display lists are run with.
struct FrameText {
    bool windowPos;     // at a window pixel (the prompt row), else through the viewport
    int x, y;           // windowPos: glyphs start at window pixel (x - 1, y - 1); else the
                        //   first glyph's origin is viewport pixel (x, y), and nothing of
                        //   the text is drawn when that point lies outside the viewport
    float r, g, b;      // opaque
    const char* text;   // not owned: valid until the console's lines or prompt change
    std::size_t length; // bytes; those outside 32..127 draw nothing and do not advance
                        //   (unicodeText: UTF-8, each character on its cells)
    std::size_t firstGlyph = 0, glyphCount = 0; // its glyphs in ConsoleFrame::glyphs
};

struct ConsoleFrame {
    int viewport[4] = {0, 0, 0, 0};   // x, y, width, height as the host left it
    bool drawn = false;               // false: closed or an empty viewport, nothing to draw
    // The band: its colour over bandRect, blended by its alpha (source alpha,
    // one minus source alpha), inside bandBox only.
    int bandRect[4] = {0, 0, 0, 0};   // window pixels x0, y0, x1, y1 the band's quad covers
    int bandBox[4] = {0, 0, 0, 0};    // clip box of the band: window x, y, width, height
    float bandQuad[4] = {0, 0, 0, 0}; // the same quad as the fixed-function renderer draws
                                      //   it: viewport x0, y0, x1, y1
    float bandColor[4] = {0.8f, 0.2f, 0.3f, 0.75f}; // alpha from "console.blend"
    bool textShown = false;                         // false while the band is under 8 pixels tall
    int textBox[4] = {0, 0, 0, 0}; // clip box of every glyph: window x, y, width, height
    std::vector<FrameRect> rects;   // fills under the glyphs (a selection); in drawing order
    std::vector<FrameGlyph> glyphs; // in drawing order: a later glyph covers an earlier one
    const GlyphAtlas* atlas = nullptr; // what the glyphs' texels index; the console's own
    bool unicodeText = false; // extended mode: a text holds characters past 127, so only
                              //   the glyphs draw the frame (display lists know 32..127)
    std::vector<FrameText> texts;  // in drawing order: the prompt row first, then the rows;
                                   //   a row of several colours is a text per colour, each
                                   //   starting where the glyphs before it left the pen
    std::size_t promptTexts = 0;   // how many of texts belong to the prompt row
    bool marker = false;           // the scrolled-back marker row is among the texts (last)

    // The frame's own characters; texts point into them or into the scrollback.
    std::string prompt, cursor, markerText;
    std::string signatureText; // the signature row's text (extended mode), when it shows
    std::deque<std::string> shownTexts; // lines with colour escapes, as they show without them
};

} // namespace vorlik
