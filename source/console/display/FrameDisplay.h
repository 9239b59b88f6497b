// The console's display: the font part's glyphs and atlas, the frame laid out
// from what the console gathers (FrameInput), and the renderer that draws it,
// the library's GL renderers or the host's own. It keeps the console's font
// field and drawn font size up to date, and carries the GL context's life
// cycle (release and restore). Internal to the console library: the console
// reaches it through DisplayPart.
#pragma once

#include "DisplayPart.h"
#include "font/ConsoleFont.h"
#include "frame/FrameBuilder.h"
#include "renderers/ContextWatch.h"

#include <vorlik/ConsoleFrame.h>
#include <vorlik/Display.h>

#include <memory>

namespace vorlik {

namespace renderers {
class GLRenderer;
}

class FrameDisplay : public DisplayPart {
public:
    FrameDisplay(Console& console, ConsoleRenderer kind, Renderer* own);
    ~FrameDisplay() override; // the font, then the renderer, with the host's context current

    void initialViewport(int viewport[4]) override;
    void start() override;

    bool canDraw(bool open) const override;
    void viewport(int viewport[4]) override;
    const ConsoleFrame& draw(FrameInput& in, const int viewport[4]) override;
    bool drawsLines() const override;
    const ConsoleFrame& drawLines(FrameInput& in, const int viewport[4]) override;
    void buildFrame(FrameInput& in, const int viewport[4], ConsoleFrame* frame) override;

    const GlyphAtlas& atlas() const override { return font_.atlas(); }
    void setFontSize(int pixels) override;
    int baseFontSize() const override { return baseSize_; }
    void setDisplayScale(float scale) override;
    float displayScale() const override { return scale_; }
    bool addFallbackFont(const std::string& path) override;
    void useUnicodeGlyphs(bool on, bool rebuild) override;

    void releaseContext(bool contextCurrent) override;
    void restoreContext() override;
    ConsoleRenderer rendererKind() const override { return kind_; }

private:
    Renderer* renderer() const; // the library's or the host's; null when none draws
    void setFont(int size);     // the font part, the renderer told, the console's font field
    void resolve(FrameInput& in, bool glyphs);
    bool followContext(); // false when no renderer can draw on the current context
    void followFontContext(); // before a font change
    void forgetObjects(); // the context is gone: names forgotten, no GL call

    Console& console_;
    ConsoleFont font_;
    std::unique_ptr<renderers::GLRenderer> gl_; // the library's renderer, if any
    Renderer* host_ = nullptr;                  // the host's (kind Host), not owned
    // The console's font when the renderer makes none (all but the
    // fixed-function one): the images, with lists where the context has them.
    std::unique_ptr<BitmapFont> ownFont_;
    ConsoleFrame frame_; // this frame's buffers, reused frame after frame
    KeptGlyphs kept_;    // the texts' glyphs, for the frames that show them again
    ConsoleRenderer kind_;   // what rendererKind() says
    ConsoleRenderer wanted_; // what the host asked for
    renderers::ContextWatch watch_; // the context the library's renderer was made in
    bool released_ = false;     // between releaseContext and restoreContext: no renderer, no GL
    bool toldOfChange_ = false; // the line on a context changed unannounced is said once
    bool displayLists_ = false; // the context has display lists: fonts make them
    bool unicode_ = false;      // extended mode's characters join the atlas
    float scale_ = 1.0f;        // setDisplayScale
    int baseSize_ = 12;         // setFontSize's size, at display scale 1
};

} // namespace vorlik
