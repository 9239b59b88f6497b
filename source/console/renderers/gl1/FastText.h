// The console's fast text path: each text row composed once from the font's
// glyph images into a texture, and drawn as one pixel-aligned quad per row for
// as long as it shows, wherever it moves. Internal to the library.
#pragma once

#include <vorlik/ConsoleFrame.h>
#include <vorlik/ConsoleTypes.h>
#include <vorlik/Display.h>

#include "platform/GL.h"
#include "platform/GlyphLists.h"

#include <cstddef>
#include <cstdint>

namespace vorlik {
namespace fasttext {

// On by default. Off, the console draws every glyph through the font's lists;
// tests and benchmarks compare the two ways.
void setEnabled(bool on);
bool enabled();

// Rows composed into the texture since the process began: a frame whose text
// has not changed adds none.
unsigned long composedRows();
unsigned long framesDrawn(); // frames whose text this path drew

// One call of a text routine, as the console's lists path makes it.
using Piece = FrameText;

// Draws the pieces in order with exactly the pixels the lists would give, and
// leaves what the lists would leave: the current colour, the raster position,
// and the list base at listBase - 32 when any printRasterPos piece was among
// them. Everything else it changes it restores. Expects the renderer's set-up:
// its orthographic matrices, `viewport` as read at the start of the frame, and
// `scissor` (x, y, width, height) as the box the text is confined to. False,
// with nothing drawn or changed, when this font or the GL state rules it out;
// the caller then draws through the lists.
// `generation` is that of the atlas made from the font's images: a font at
// the address of an earlier one is told apart by it.
bool draw(BitmapFont* font, std::uint64_t generation, const Piece* pieces, std::size_t count,
          const GLint viewport[4], const GLint scissor[4]);

// The path draws from the images the font owns (a font without them, or
// without lists, is drawn list by list). Frees the path's texture and slots
// for the font; its renderer calls it when it goes. Needs the context, unless
// `contextCurrent` is false: the context is gone, and no GL call is made.
void forgetFont(const BitmapFont* font, bool contextCurrent = true);

} // namespace fasttext
} // namespace vorlik
