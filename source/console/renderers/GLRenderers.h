// The library's GL renderers: the context check, the choice among them, and
// their makers. Each renderer's file opens with the GL state it changes,
// saves and restores. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>
#include <vorlik/Display.h>
#include <vorlik/Renderer.h>
#include <vorlik/Renderer.h>

namespace vorlik {
namespace renderers {

// What the current context can run, read as Dear ImGui's OpenGL 3 backend
// reads it: the GL_VERSION string, then GL_CONTEXT_PROFILE_MASK from 3.2 on.
struct ContextInfo {
    bool es = false;            // OpenGL ES (WebGL 2 included)
    int major = 0, minor = 0;   // 0.0 when GL_VERSION cannot be read (no context)
    bool fixedFunction = false; // display lists, raster positions, immediate mode
    bool shaders = false;       // "#version 330 core" or "#version 300 es"
    const char* version = "";   // the GL_VERSION string, "" when there is none
};
ContextInfo detectContext(); // needs a current context; raises no GL error

// The library's own GL renderers. Each owns GL objects of the context it drew
// in, deleted with it while that context is current.
class GLRenderer : public vorlik::Renderer {
public:
    // That context is gone (or going without being current): forget every
    // object name without a GL call, so that the destructor makes none.
    virtual void abandon() = 0;
};

// The renderer for `wanted` (Automatic, FixedFunction or Shader) on the
// current context, and in `got` which one it is. Automatic takes the
// fixed-function renderer where it runs, else the shader renderer. A choice
// the context cannot run falls back to the other, with a line on standard
// error; null, with a line on standard error, when it can run neither.
// `font` is where the console keeps its font: the fixed-function renderer
// runs its display lists. `displayLists`: whether the context has them, so
// whether the console's fonts should make them.
GLRenderer* chooseRenderer(ConsoleRenderer wanted, BitmapFont* const* font,
                                 ConsoleRenderer* got, bool* displayLists);

GLRenderer* makeFixedFunctionRenderer(BitmapFont* const* font);
GLRenderer* makeShaderRenderer(const ContextInfo& context); // null where it is not built
// On by default: the text is drawn from the rows composed into the shader
// renderer's row texture. Off, every frame is drawn as glyph quads (tests
// compare both ways).
void setShaderTextImage(bool on);
// Runs of glyphs the shader renderers composed into their row textures since
// the process began: a frame adds only the runs it has not drawn before.
unsigned long shaderRowsComposed();

// The fixed-function renderer's text: the frame's texts through the fast
// text path or the font's lists. Console::drawLines draws with it.
void drawFixedFunctionText(BitmapFont* font, const ConsoleFrame& frame);
// The same through the fixed-function renderer, which also draws a frame of
// extended mode's characters (ConsoleFrame::unicodeText) from its atlas texture.
void drawFixedFunctionText(GLRenderer* fixedFunction, BitmapFont* font, const ConsoleFrame& frame);
// Atlas rows the renderers uploaded since the process began: a glyph added
// to the atlas uploads the rows it went into, not the whole atlas again.
unsigned long fixedFunctionAtlasRows();
unsigned long shaderAtlasRows();

} // namespace renderers
} // namespace vorlik
