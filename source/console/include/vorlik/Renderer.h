// vorlik: the renderer contract, and the software renderer.
//
// Index
//   - Renderer          what draws a ConsoleFrame: the library's GL renderers, or a host's own
//   - SoftwareRenderer  a frame into the caller's RGBA8 pixels, for any graphics API
//
// A renderer sees only frames (ConsoleFrame.h), never the console. The console
// calls it from render() on the console's thread: viewport(), then draw() with
// the frame built for that viewport. The library's GL renderers are called only
// while the console is open; a host's own renderer at every render(), with
// frame.drawn false while the console is closed. A host
// that draws with Vulkan, Direct3D, Metal or SDL_Renderer gives the console a
// renderer of its own (Console's constructor), or builds frames itself with
// Console::buildFrame and draws them however it likes.
#pragma once

#include <vorlik/ConsoleFrame.h>

#include <cstdint>

namespace vorlik {

//-----------------------------------------------------------------------------
// Renderer
//-----------------------------------------------------------------------------

class Renderer {
public:
    virtual ~Renderer() = default;

    // The window area this frame is drawn into: x, y, width, height in window
    // pixels. The GL renderers read GL_VIEWPORT; the software renderer gives its target.
    virtual void viewport(int viewport[4]) = 0;
    // One frame, laid out for the viewport just given. frame.drawn may be
    // false (closed, or an empty viewport): then the console shows nothing.
    virtual void draw(const ConsoleFrame& frame) = 0;
    // The atlas changed (the font was rebuilt), before the next draw. A renderer
    // that keeps a copy of it (a texture) makes it anew. Also told once, before
    // the first frame. May come while no graphics context is current: note it,
    // and upload at the next draw.
    virtual void atlasChanged(const GlyphAtlas& atlas) { (void)atlas; }
};

//-----------------------------------------------------------------------------
// SoftwareRenderer
//-----------------------------------------------------------------------------

// Draws a frame into the caller's RGBA8 pixels. The pixels are the window:
// pixel (0, 0) is its lower left unless the rows run top first. Two ways:
//   Over (the default): the pixels hold the scene, and the console is drawn
//     over it as the GL renderers draw it (pixel for pixel on Mesa): the band's colour
//     blended (source alpha, one minus source alpha, on every channel, alpha
//     included), then the fills under the text, then each lit glyph texel in
//     its colour, opaque.
//   Layer: the pixels become the console alone, to be drawn over the scene
//     with straight-alpha blending (SDL_BLENDMODE_BLEND; in GL, GL_SRC_ALPHA
//     and GL_ONE_MINUS_SRC_ALPHA): cleared to transparent at every frame, the
//     band its colour with the band's alpha, the glyphs opaque.
// Either way, upload the pixels into a texture of your own.
class SoftwareRenderer : public Renderer {
public:
    enum class Mode { Over, Layer };

    // The pixels to draw into from now on: width x height pixels of 4 bytes
    // (R, G, B, A), `stride` bytes from one row to the next. topRowFirst: the
    // first row is the window's top (most images and textures), else its bottom
    // (glReadPixels). Not owned; they must stay valid while frames are drawn.
    void setTarget(std::uint8_t* pixels, int width, int height, int stride, bool topRowFirst,
                   Mode mode = Mode::Over);

    void viewport(int viewport[4]) override;       // 0, 0 and the target's size
    void draw(const ConsoleFrame& frame) override; // nothing without a target

private:
    void clearLayer();
    void blendBand(const ConsoleFrame& frame);
    void fillRects(const ConsoleFrame& frame);
    void drawGlyphs(const ConsoleFrame& frame);
    std::uint8_t* row(int y) const; // window row y

    std::uint8_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
    bool topRowFirst_ = false;
    Mode mode_ = Mode::Over;
};

} // namespace vorlik
