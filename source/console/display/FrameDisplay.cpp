#include "display/FrameDisplay.h"

#include <vorlik/Console.h>

#include "frame/FrameBuilder.h"
#include "platform/GL.h"
#include "renderers/GLRenderers.h"

#include <algorithm>
#include <cstdio>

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
    const bool ours = watch_.state() == renderers::ContextWatch::State::Same;
    if (gl_ && !ours)
        forgetObjects(); // their context is gone: nothing of the current one is deleted
    watch_.forget(ours);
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
    if (gl_)
        watch_.watch();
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
    in.kept = &kept_;
    if (in.unicodeGlyphs) {
        font_.newFrame(); // what this frame draws stays if a full atlas makes room
        in.glyphFor = [this](char32_t c) { return font_.glyphFor(c); };
    }
}

const ConsoleFrame& FrameDisplay::draw(FrameInput& in, const int viewport[4]) {
    if (!followContext())
        return frame_;
    resolve(in, kind_ != ConsoleRenderer::FixedFunction);
    buildConsoleFrame(in, viewport, &frame_);
    renderer()->draw(frame_);
    return frame_;
}

bool FrameDisplay::drawsLines() const {
    return gl_ && kind_ == ConsoleRenderer::FixedFunction;
}

const ConsoleFrame& FrameDisplay::drawLines(FrameInput& in, const int viewport[4]) {
    if (!followContext() || !drawsLines())
        return frame_;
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
    followFontContext();
    baseSize_ = std::clamp(pixels, 1, ConsoleFont::kMaxSize);
    const int drawn = ConsoleFont::scaledSize(baseSize_, scale_);
    if (drawn == console_.fontSize && console_.font)
        return;
    setFont(drawn);
}

void FrameDisplay::setDisplayScale(float scale) {
    followFontContext();
    scale_ = ConsoleFont::saneScale(scale);
    const int drawn = ConsoleFont::scaledSize(baseSize_, scale_);
    if (drawn != console_.fontSize)
        setFont(drawn);
}

bool FrameDisplay::addFallbackFont(const std::string& path) {
    return font_.addFallbackFont(path);
}

void FrameDisplay::useUnicodeGlyphs(bool on, bool rebuild) {
    followFontContext();
    unicode_ = on;
    if (rebuild && console_.font)
        setFont(console_.fontSize);
}

// A font with display lists makes them in the current context, and deletes
// the old ones there: that context must be the one built for. Without lists a
// font makes no GL call, and the next frame follows the context.
void FrameDisplay::followFontContext() {
    if (displayLists_)
        followContext();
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
    // A host may say its context is current when it has already made another.
    if (contextCurrent && watch_.state() != renderers::ContextWatch::State::Same)
        contextCurrent = false;
    if (!contextCurrent) // the lists and objects went with the context
        forgetObjects();
    watch_.forget(contextCurrent);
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
    else
        watch_.watch();
    setFont(console_.fontSize);
}

void FrameDisplay::forgetObjects() {
    if (gl_)
        gl_->abandon();
    if (ownFont_)
        ownFont_->listBase = 0;
}

// A host that made a new context without releaseContext and restoreContext:
// the old context's names mean nothing in this one, or name the host's own
// objects, so they are forgotten, never deleted, and everything is made again
// here. With no context current there is nothing to draw into.
bool FrameDisplay::followContext() {
    if (!gl_)
        return true;
    switch (watch_.state()) {
    case renderers::ContextWatch::State::Same:
        return true;
    case renderers::ContextWatch::State::NoneCurrent:
        return false;
    case renderers::ContextWatch::State::Changed:
        break;
    }
    if (!toldOfChange_)
        std::fprintf(stderr, "vorlik: the GL context changed without releaseContext() and "
                             "restoreContext(); the console makes its GL objects again in each "
                             "new context (said once)\n");
    toldOfChange_ = true;
    releaseContext(false);
    restoreContext();
    return gl_ != nullptr;
}

} // namespace vorlik
