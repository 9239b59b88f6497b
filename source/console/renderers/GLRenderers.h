// The library's GL renderers: the context check, the choice among them, and
// their makers. Each renderer's file opens with the GL state it changes,
// saves and restores. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>
#include <vorlik/Display.h>
#include <vorlik/Renderer.h>

namespace vorlik {
namespace renderers {

// What the current context can run, read as Dear ImGui's OpenGL 3 backend
// reads it: the GL_VERSION string, then GL_CONTEXT_PROFILE_MASK from 3.2 on.
struct ContextInfo {
    bool es = false;            // OpenGL ES (WebGL 2 included)
    int major = 0, minor = 0;   // 0.0 when GL_VERSION cannot be read (no context)
    bool fixedFunction = false; // display lists, raster positions, immediate mode
    bool shaders = false;       // "#version 330 core", "#version 150" or "#version 300 es"
    bool glsl150 = false;       // GL 3.2: GLSL 1.50, the shaders' locations bound before linking
    bool samplers = false;      // sampler objects, which the shader renderer saves and restores
    const char* version = "";   // the GL_VERSION string, "" when there is none
};
ContextInfo detectContext(); // needs a current context; raises no GL error

// The library's own GL renderers. Each owns GL objects of the context it drew
// in, deleted with it while that context is current. Each makes what it draws
// with from the atlas atlasChanged hands it.
class GLRenderer : public vorlik::Renderer {
public:
    // That context is gone (or going without being current): forget every
    // object name without a GL call, so that the destructor makes none.
    virtual void abandon() = 0;
    // The fixed-function renderer's text alone: the frame's rows and prompt,
    // as Console::drawLines draws them. Nothing for the others.
    virtual void drawText(const ConsoleFrame& frame) { (void)frame; }
    // The font the fixed-function renderer made from the atlas, with its
    // display lists; null for the others, and before the first atlas.
    virtual BitmapFont* font() { return nullptr; }
};

// The renderer for `wanted` (Automatic, FixedFunction or Shader) on the
// current context, and in `got` which one it is. Automatic takes the
// fixed-function renderer where it runs, else the shader renderer. A choice
// the context cannot run falls back to the other, with a line on standard
// error; null, with a line on standard error, when it can run neither.
// `displayLists`: whether the context has them, so whether a font the console
// draws with should make them.
GLRenderer* chooseRenderer(ConsoleRenderer wanted, ConsoleRenderer* got, bool* displayLists);

GLRenderer* makeFixedFunctionRenderer();
GLRenderer* makeShaderRenderer(const ContextInfo& context); // null where it is not built
// On by default: the text is drawn from the rows composed into the shader
// renderer's row texture. Off, every frame is drawn as glyph quads (tests
// compare both ways).
void setShaderTextImage(bool on);
// Runs of glyphs the shader renderers composed into their row textures since
// the process began: a frame adds only the runs it has not drawn before.
unsigned long shaderRowsComposed();

// Atlas rows the renderers uploaded since the process began: a glyph added
// to the atlas uploads the rows it went into, not the whole atlas again.
unsigned long fixedFunctionAtlasRows();
unsigned long shaderAtlasRows();

} // namespace renderers
} // namespace vorlik
