// The console's display: the band's height with its slide-in, the cursor's
// blink, the prompt row, the font and its atlas, and render(), which asks the
// renderer for its viewport, has the frame laid out (frame/) and hands it over.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "frame/FrameBuilder.h"
#include "frame/GlyphAtlas.h"
#include "layout/Layout.h"
#include "renderers/GLRenderers.h"

#include <algorithm>
#include <cmath>

namespace vorlik {

namespace {

const double kSlideSeconds = 0.75;
const double kBlinkPeriod = 4.0 / 3.0;
const double kBlinkShown = 2.0 / 3.0;
const int kMaxFontSize = 256; // pixels: far past any screen, and glyph images stay small
const char* const kFace = "Courier New";

} // namespace

double Console::height() {
    float f = static_cast<float>(*windowHeight);
    double elapsed = slideTimer.elapsed();
    if (elapsed > kSlideSeconds)
        sliding = false;
    if (sliding)
        f = static_cast<float>(elapsed * 4.0 / 3.0 * f);
    // "console.overlay" may hold any float.
    return Layout::clampBand(static_cast<double>(overlay.getFloat() * f));
}

bool Console::cursorOn() {
    double e = blinkTimer.elapsed();
    if (e > kBlinkPeriod) {
        blinkTimer.reset();
        return true;
    }
    return e <= kBlinkShown;
}

//-----------------------------------------------------------------------------
// The prompt row
//-----------------------------------------------------------------------------

std::string Console::promptText() const {
    return parts->prompt.text(commandLine);
}

std::size_t Console::promptCursorColumn() const {
    return parts->prompt.cursorColumn(commandLine, cursorFromEnd);
}

bool Console::scrollMarkerShown() const {
    return parts->features.scrollMarker && scrollOffset > 0;
}

//-----------------------------------------------------------------------------
// The frame
//-----------------------------------------------------------------------------

Layout Console::rowLayout() const {
    Layout layout{fontSize, *windowWidth, *windowHeight};
    layout.styledText = parts->features.styledText;
    layout.cells = parts->features.unicodeGlyphs;
    if (parts->features.displayFilters)
        layout.filter = parts->output.displayFilter();
    return layout;
}

void Console::buildFrame(const int viewport[4], ConsoleFrame* frame) {
    buildFrame(viewport, frame, true);
}

void Console::buildFrame(const int viewport[4], ConsoleFrame* frame, bool glyphs) {
    *windowWidth = viewport[2];
    *windowHeight = viewport[3];
    FrameInput in;
    in.open = open;
    in.fontSize = fontSize;
    in.scrollOffset = scrollOffset;
    in.scrollback = &scrollback;
    in.textColor = textColor;
    in.commandColor = commandColor;
    in.functionColor = functionColor;
    in.errorColor = errorColor;
    in.warningColor = warningColor;
    in.severityColors = parts->features.severityColors;
    in.styledText = parts->features.styledText;
    if (parts->features.displayFilters)
        in.filter = parts->output.displayFilter();
    in.echoes = parts->features.commandEchoes;
    Prompt::Row row = parts->prompt.row(commandLine);
    in.promptHead = std::move(row.head);
    in.promptLine = row.line;
    in.promptColumn = parts->prompt.cursorByte(commandLine, cursorFromEnd);
    in.promptCells = parts->prompt.utf8();
    in.marker = scrollMarkerShown();
    in.promptScroll = parts->features.promptScroll;
    in.bandHeight = [this] { return height(); };
    in.cursorOn = [this] { return cursorOn(); };
    in.atlas = &parts->atlas;
    in.glyphs = glyphs || parts->features.unicodeGlyphs;
    if (parts->features.wrappedRows) {
        in.rows = &parts->rows;
        in.linesAdded = parts->linesAdded;
        in.selection = parts->input.selection.span();
    }
    if (parts->features.unicodeGlyphs) {
        // The faces of this font size open with the first character that needs them.
        GlyphRasteriser rasterise = [this](char32_t c, platform::GlyphImage* image) {
            if (!parts->faces) {
                parts->faces.reset(new platform::GlyphFaces(kFace, fontSize));
                for (const std::string& file : parts->fallbackFonts)
                    parts->faces->addFile(file);
            }
            return parts->faces->render(c, image);
        };
        in.glyphFor = [this, rasterise](char32_t c) {
            return atlasGlyph(&parts->atlas, c, rasterise);
        };
    }
    buildConsoleFrame(in, viewport, frame);
    // The mouse finds the rows where this frame drew them.
    parts->lastBand = frame->textShown ? frame->textBox[3] + Layout::kTextBoxInset : -1;
}

bool Console::addFallbackFont(const std::string& path) {
    platform::GlyphFaces check(kFace, fontSize);
    if (!check.addFile(path))
        return false;
    parts->fallbackFonts.push_back(path);
    // Characters already stood in for by another face or U+FFFD keep their
    // glyphs until the font changes; the file serves those not seen yet.
    if (parts->faces)
        parts->faces->addFile(path);
    return true;
}

const GlyphAtlas& Console::atlas() const {
    return parts->atlas;
}

void Console::render() {
    catchUpForFrame(); // lines other threads printed; the console's own variables
    Renderer* r = parts->renderer;
    // The GL renderers touch nothing while the console is closed; a host's
    // renderer hears of every frame (a layer must become transparent).
    if (!r || (!open && parts->kind != ConsoleRenderer::Host))
        return;
    int viewport[4] = {0, 0, 0, 0};
    r->viewport(viewport);
    // The display lists draw the texts; only the other renderers need the glyphs.
    buildFrame(viewport, &parts->frame, parts->kind != ConsoleRenderer::FixedFunction);
    r->draw(parts->frame);
}

void Console::drawLines() {
    if (!parts->renderer || parts->kind != ConsoleRenderer::FixedFunction)
        return;
    int viewport[4];
    parts->renderer->viewport(viewport);
    buildFrame(viewport, &parts->frame, false);
    renderers::drawFixedFunctionText(static_cast<renderers::GLRenderer*>(parts->renderer), font,
                                     parts->frame);
}

ConsoleRenderer Console::rendererKind() const {
    return parts->kind;
}

//-----------------------------------------------------------------------------
// The font
//-----------------------------------------------------------------------------

void Console::setFontSize(int pixels) {
    // With its variable, the size is also within the variable's range; the
    // variable keeps the size at scale 1.
    const int size = parts->output.fontSizeApplied(std::clamp(pixels, 1, kMaxFontSize));
    parts->baseFontSize = size;
    const int drawn = scaledFontSize(size, parts->displayScale);
    if (drawn == fontSize && font)
        return;
    setFont(drawn);
}

void Console::setDisplayScale(float scale) {
    // A scale no screen has (zero, negative, not a number) is taken as 1.
    if (!(scale >= 0.25f && scale <= 16.0f))
        scale = 1.0f;
    parts->displayScale = scale;
    const int drawn = scaledFontSize(parts->baseFontSize, scale);
    if (drawn != fontSize)
        setFont(drawn);
}

float Console::displayScale() const {
    return parts->displayScale;
}

int Console::scaledFontSize(int base, float scale) {
    return std::clamp(static_cast<int>(std::lround(base * static_cast<double>(scale))), 1,
                      kMaxFontSize);
}

// The new font is built before the old one goes, so it never has the old
// one's address or list names; the atlas has a new generation either way.
void Console::setFont(int size) {
    BitmapFont* next = new BitmapFont(kFace, size, parts->displayLists);
    delete font;
    font = next;
    fontSize = size;
    buildGlyphAtlas(font->images, &parts->atlas, parts->features.unicodeGlyphs);
    parts->faces.reset(); // the next character opens the faces at the new size
    if (parts->renderer)
        parts->renderer->atlasChanged(parts->atlas);
}

//-----------------------------------------------------------------------------
// The GL context
//-----------------------------------------------------------------------------

namespace {

// Asked of the host's choice: a console whose renderer could not be made on
// its first context may still get one on the next.
bool libraryGL(ConsoleRenderer wanted) {
    return wanted == ConsoleRenderer::Automatic || wanted == ConsoleRenderer::FixedFunction ||
           wanted == ConsoleRenderer::Shader;
}

} // namespace

// The renderer and the font's lists go; the font comes back as images only,
// so that nothing of the console names a GL object until restoreContext.
void Console::releaseContext(bool contextCurrent) {
    if (parts->released || !libraryGL(parts->wanted))
        return;
    auto* gl = static_cast<renderers::GLRenderer*>(parts->renderer);
    if (gl && !contextCurrent)
        gl->abandon();
    delete gl;
    parts->renderer = nullptr;
    if (font && !contextCurrent)
        font->listBase = 0; // the lists went with the context
    parts->released = true;
    parts->displayLists = false;
    setFont(fontSize);
}

void Console::restoreContext() {
    if (!parts->released)
        releaseContext(false);
    if (!parts->released)
        return;
    parts->released = false;
    parts->renderer =
        renderers::chooseRenderer(parts->wanted, &font, &parts->kind, &parts->displayLists);
    if (!parts->renderer) // the new context runs neither: stay released
        parts->released = true;
    setFont(fontSize);
}

} // namespace vorlik
