// The fixed-function renderer's text in extended mode: every glyph of the
// frame as a textured quad over a copy of the growing atlas, since the font's
// display lists hold only characters 32..127. Internal to the library.
#pragma once

#include <vorlik/ConsoleFrame.h>

#include "platform/GL.h"

#include <cstdint>

namespace vorlik {
namespace atlastext {

// The atlas's copy in one texture of the current context. It follows the
// atlas: all of it again when the generation changes (or the texture must
// grow), else only the rows added since it last looked (GlyphAtlas::openRow).
class AtlasTexture {
public:
    ~AtlasTexture(); // deletes the texture: needs its context, unless forget() ran
    // Draws the frame's glyphs with the pixels the text routines would light,
    // inside the scissor box the caller set. Saves and restores every state
    // it changes but the current colour, left as the last text's (as the
    // text routines leave it). Expects no bound program or unpack buffer.
    void draw(const ConsoleFrame& frame);
    void forget(); // the context is gone: drop the name with no GL call

private:
    void update(const GlyphAtlas& atlas);
    void upload(const GlyphAtlas& atlas, int fromRow);
    GLuint name = 0;
    int texWidth = 0, texHeight = 0; // powers of two, for OpenGL 1.1
    std::uint64_t generation = 0, revision = 0;
    int openRow = 0; // the atlas's open row when last uploaded
};

// Atlas rows uploaded by every fixed-function renderer since the process began.
unsigned long rowsUploaded();

} // namespace atlastext
} // namespace vorlik
