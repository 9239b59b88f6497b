// The console's renderers: each draws the frame the console lays out
// (ConsoleFrame.h), and each file opens with the GL state it changes, saves
// and restores. Internal to the library.
#pragma once

#include <vorlik/Console.h>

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

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual ConsoleRenderer kind() const = 0;
    // One frame: reads the viewport, has the console lay the frame out, draws it.
    virtual void render(Console& console, ConsoleFrame& frame) = 0;
};

// The renderer for `wanted` on the current context. Automatic takes the
// fixed-function renderer where it runs, else the shader renderer. A choice
// the context cannot run falls back to the other, with a line on standard
// error; null, with a line on standard error, when it can run neither.
Renderer* chooseRenderer(ConsoleRenderer wanted);

Renderer* makeFixedFunctionRenderer();
Renderer* makeShaderRenderer(const ContextInfo& context); // null where it is not built
// The shader renderer's drawing of a frame already laid out (the benchmarks
// draw parts of frames so); r comes from makeShaderRenderer.
void drawShaderFrame(Renderer* r, Console& console, const ConsoleFrame& frame);
// On by default: unchanged text is drawn from the text image it was composed
// into. Off, every frame is drawn as glyph quads (tests compare both ways).
void setShaderTextImage(bool on);

// The fixed-function renderer's text: the frame's texts through the fast
// text path or the font's lists. Console::drawLines draws with it.
void drawFixedFunctionText(BitmapFont* font, const ConsoleFrame& frame);

} // namespace renderers
} // namespace vorlik
