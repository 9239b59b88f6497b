#include "display/FrameDisplay.h"

#include <vorlik/Console.h>

#include "frame/FrameBuilder.h"
#include "platform/GL.h"
#include "renderers/GLRenderers.h"

#include <algorithm>

namespace vorlik {

namespace {

bool libraryGL(ConsoleRenderer r) {
    return r == ConsoleRenderer::Automatic || r == ConsoleRenderer::FixedFunction ||
           r == ConsoleRenderer::Shader;
}

} // namespace

FrameDisplay::FrameDisplay(Console& console, ConsoleRenderer kind, Renderer* own)
    : console_(console), host_(kind == ConsoleRenderer::Host ? own : nullptr), kind_(kind),
      wanted_(kind) {}

FrameDisplay::~FrameDisplay() {
    console_.font = nullptr;
    ownFont_.reset();
    gl_.reset(); // its GL objects go while the host's context is current
}

// A console with no size cells of its own starts from the viewport.
void FrameDisplay::initialViewport(int viewport[4]) {
    if (libraryGL(wanted_))
        glGetIntegerv(GL_VIEWPORT, viewport);
    else if (host_)
        host_->viewport(viewport);
}

void FrameDisplay::start() {
    if (libraryGL(wanted_))
        gl_.reset(renderers::chooseRenderer(wanted_, &kind_, &displayLists_));
    baseSize_ = console_.fontSize;
    setFont(console_.fontSize);
}

Renderer* FrameDisplay::renderer() const {
    return gl_ ? static_cast<Renderer*>(gl_.get()) : host_;
}

//-----------------------------------------------------------------------------
// Frames
//-----------------------------------------------------------------------------

// The GL renderers touch nothing while the console is closed; a host's
// renderer hears of every frame (a layer must become transparent).
bool FrameDisplay::canDraw(bool open) const {
    return renderer() && (open || kind_ == ConsoleRenderer::Host);
}

void FrameDisplay::viewport(int viewport[4]) {
    if (Renderer* r = renderer())
        r->viewport(viewport);
}

// The frame's glyphs against the atlas; the display lists draw the texts
// alone, so they need none but extended mode's characters.
void FrameDisplay::resolve(FrameInput& in, bool glyphs) {
    in.atlas = &font_.atlas();
    in.glyphs = glyphs || in.unicodeGlyphs;
    if (in.unicodeGlyphs) {
        font_.newFrame(); // what this frame draws stays if a full atlas makes room
        in.glyphFor = [this](char32_t c) { return font_.glyphFor(c); };
    }
}

const ConsoleFrame& FrameDisplay::draw(FrameInput& in, const int viewport[4]) {
    resolve(in, kind_ != ConsoleRenderer::FixedFunction);
    buildConsoleFrame(in, viewport, &frame_);
    renderer()->draw(frame_);
    return frame_;
}

bool FrameDisplay::drawsLines() const {
    return gl_ && kind_ == ConsoleRenderer::FixedFunction;
}

const ConsoleFrame& FrameDisplay::drawLines(FrameInput& in, const int viewport[4]) {
    resolve(in, false);
    buildConsoleFrame(in, viewport, &frame_);
    gl_->drawText(frame_);
    return frame_;
}

void FrameDisplay::buildFrame(FrameInput& in, const int viewport[4], ConsoleFrame* frame) {
    resolve(in, true);
    buildConsoleFrame(in, viewport, frame);
}

//-----------------------------------------------------------------------------
// The font
//-----------------------------------------------------------------------------

void FrameDisplay::setFontSize(int pixels) {
    baseSize_ = std::clamp(pixels, 1, ConsoleFont::kMaxSize);
    const int drawn = ConsoleFont::scaledSize(baseSize_, scale_);
    if (drawn == console_.fontSize && console_.font)
        return;
    setFont(drawn);
}

void FrameDisplay::setDisplayScale(float scale) {
    scale_ = ConsoleFont::saneScale(scale);
    const int drawn = ConsoleFont::scaledSize(baseSize_, scale_);
    if (drawn != console_.fontSize)
        setFont(drawn);
}

bool FrameDisplay::addFallbackFont(const std::string& path) {
    return font_.addFallbackFont(path);
}

void FrameDisplay::useUnicodeGlyphs(bool on, bool rebuild) {
    unicode_ = on;
    if (rebuild && console_.font)
        setFont(console_.fontSize);
}

// The atlas has a new generation whatever the size. A new font is made
// before the old one goes, so it never has the old one's address or list
// names.
void FrameDisplay::setFont(int size) {
    font_.build(size, unicode_);
    console_.fontSize = size;
    if (Renderer* r = renderer())
        r->atlasChanged(font_.atlas());
    if (BitmapFont* lists = gl_ ? gl_->font() : nullptr) {
        console_.font = lists;
        ownFont_.reset();
        return;
    }
    std::unique_ptr<BitmapFont> next(new BitmapFont(font_.images(), displayLists_));
    ownFont_ = std::move(next);
    console_.font = ownFont_.get();
}

//-----------------------------------------------------------------------------
// The GL context
//-----------------------------------------------------------------------------

// The renderer and the fonts' lists go; the font comes back as images only,
// so that nothing of the console names a GL object until restoreContext.
// Asked of the host's choice: a console whose renderer could not be made on
// its first context may still get one on the next.
void FrameDisplay::releaseContext(bool contextCurrent) {
    if (released_ || !libraryGL(wanted_))
        return;
    if (!contextCurrent) { // the lists and objects went with the context
        if (gl_)
            gl_->abandon();
        if (ownFont_)
            ownFont_->listBase = 0;
    }
    gl_.reset();
    released_ = true;
    displayLists_ = false;
    setFont(console_.fontSize);
}

void FrameDisplay::restoreContext() {
    if (!released_)
        releaseContext(false);
    if (!released_)
        return;
    released_ = false;
    gl_.reset(renderers::chooseRenderer(wanted_, &kind_, &displayLists_));
    if (!gl_) // the new context runs neither: stay released
        released_ = true;
    setFont(console_.fontSize);
}

} // namespace vorlik
