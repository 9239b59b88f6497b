// The console's frame, laid out with no GL call: the band and its boxes, the
// prompt row with its cursor, the scrollback rows newest first, the marker
// row, and every glyph resolved where the text routines would light it. The
// renderers draw what this computes.
#include "frame/FrameBuilder.h"
#include "text/Utf8.h"

#include "frame/GlyphPlacement.h"
#include "frame/Layout.h"

#include <algorithm>
#include <string>

namespace vorlik {

namespace {

const float kBand[3] = {0.8f, 0.2f, 0.3f};
const char kMarkerUnit[] = "^   "; // the marker row repeats this across the row

const ConsoleColor& lineColor(const FrameInput& in, int flags) {
    if (in.echoes && (flags & LINE_ECHO))
        return in.commandColor;
    if (flags & LINE_FUNCTION)
        return in.functionColor;
    if (flags & LINE_ERROR)
        return in.errorColor;
    return in.textColor;
}

FrameText text(bool windowPos, int x, int y, const ConsoleColor& c, const std::string& s) {
    return {windowPos, x, y, c.r, c.g, c.b, s.data(), s.size()};
}

// The prompt row at baseline y: the prompt's text and the cursor. A cursor at
// the end is the row's last character; one inside the line is drawn over the
// text by a second piece of spaces and '_' from the same start, so the glyph
// advances put it exactly under the character it stands before.
void layoutPrompt(const FrameInput& in, int y, ConsoleFrame* f) {
    const bool shown = in.cursorOn();
    const std::string& prompt = in.promptText;
    const std::size_t width = in.promptCells ? cellCount(prompt) : prompt.size();
    const std::size_t column = std::min(in.promptColumn, width);
    f->prompt.assign(prompt);
    if (column == width) {
        f->prompt.push_back(shown ? '_' : ' ');
        f->texts.push_back(text(true, Layout::kTextLeft, y, in.commandColor, f->prompt));
    } else {
        f->texts.push_back(text(true, Layout::kTextLeft, y, in.commandColor, f->prompt));
        if (shown) {
            f->cursor.assign(column, ' ').push_back('_');
            f->texts.push_back(text(true, Layout::kTextLeft, y, in.commandColor, f->cursor));
        }
    }
    f->promptTexts = f->texts.size();
}

// The scrollback's rows newest first from the prompt up, and the marker row.
void layoutText(const FrameInput& in, ConsoleFrame* f) {
    const int fs = in.fontSize, s = in.scrollOffset;
    const int W = f->viewport[2], H = f->viewport[3];
    const Layout layout{fs, W, H};
    const int h = static_cast<int>(in.bandHeight());
    Layout::declareMaxLines();
    if (h < Layout::kTextBoxInset)
        return; // the text box would be empty: no text until the band grows
    f->textShown = true;
    const int textBox[4] = {1, static_cast<int>(H - in.bandHeight() + 1), W,
                            h - Layout::kTextBoxInset};
    std::copy(textBox, textBox + 4, f->textBox);

    const int yp = H - h + Layout::kPromptRaise;
    layoutPrompt(in, yp - s, f);
    const int perRow = layout.perRow();
    const int pitch = layout.rowPitch();
    const int markerY = yp + pitch;
    const bool marker = in.marker && perRow > 0;
    const int maxLines = Layout::maxLines();
    int rows = h / fs + s / fs;
    int y = yp + pitch;
    int drawn = 0;
    for (int n = 1; n < rows && perRow > 0; ++n) {
        if (drawn >= maxLines)
            break;
        if (static_cast<std::size_t>(n - 1) >= in.scrollback->size())
            break;
        const ConsoleLine& line = (*in.scrollback)[n - 1];
        if (line.flags & LINE_HIDDEN) {
            ++rows; // hidden lines take no row
            continue;
        }
        const ConsoleColor& color = lineColor(in, line.flags);
        const std::size_t length = line.text.size();
        const int k = static_cast<int>(length / perRow);
        drawn += k + 1;
        // Pieces go bottom-up, so the first piece is the highest.
        for (int j = k; j >= 0; --j) {
            if (j < k) {
                --rows;
                y += pitch;
            }
            // The marker's row stands alone: rows less than a row away give way.
            if (marker && y - s > markerY - pitch && y - s < markerY + pitch)
                continue;
            const std::size_t start = static_cast<std::size_t>(j) * perRow;
            f->texts.push_back({false, Layout::kTextLeft, y - s, color.r, color.g, color.b,
                                line.text.data() + start,
                                std::min<std::size_t>(perRow, length - start)});
        }
        y += pitch;
    }
    if (marker) {
        f->markerText.clear();
        for (int i = 0; i < perRow; ++i)
            f->markerText.push_back(kMarkerUnit[i % (sizeof kMarkerUnit - 1)]);
        f->texts.push_back(text(false, Layout::kTextLeft, markerY, in.commandColor, f->markerText));
        f->marker = true;
    }
}

// Each text's glyphs where the text routines would light them: a window
// position starts one pixel left of and below (x, y); a row's raster position
// goes through the viewport, and one outside it draws nothing.
void resolveGlyphs(const GlyphAtlas& atlas, ConsoleFrame* f) {
    if (atlas.width == 0)
        return;
    for (FrameText& t : f->texts) {
        t.firstGlyph = f->glyphs.size();
        float x, y;
        if (t.windowPos) {
            x = static_cast<float>(pixelBefore(t.x));
            y = static_cast<float>(pixelBefore(t.y));
        } else {
            if (t.x < 0 || t.y < 0 || t.x > f->viewport[2] || t.y > f->viewport[3])
                continue;
            x = static_cast<float>(f->viewport[0] + t.x);
            y = static_cast<float>(f->viewport[1] + t.y);
        }
        placeGlyphs(atlas.glyphs, reinterpret_cast<const unsigned char*>(t.text), t.length, x, y,
                    [&](int, const AtlasGlyph& g, int left, int bottom) {
                        f->glyphs.push_back({left, bottom, left + g.width, bottom + g.height, g.u,
                                             g.v, t.r, t.g, t.b});
                    });
        t.glyphCount = f->glyphs.size() - t.firstGlyph;
    }
}

} // namespace

void buildConsoleFrame(const FrameInput& in, const int viewport[4], ConsoleFrame* f) {
    f->texts.clear();
    f->glyphs.clear();
    f->atlas = in.atlas;
    f->promptTexts = 0;
    f->marker = false;
    f->textShown = false;
    std::copy(viewport, viewport + 4, f->viewport);
    const int W = viewport[2], H = viewport[3];
    f->drawn = in.open && W > 0 && H > 0; // an empty viewport: nothing to draw
    if (!f->drawn)
        return;
    // The band's box starts at window column 1 and reaches past the window's
    // top; its quad covers the viewport, less its last column and row.
    const int bandBox[4] = {1, static_cast<int>(H - in.bandHeight()), W, H};
    std::copy(bandBox, bandBox + 4, f->bandBox);
    const float quad[4] = {0.0f, 0.0f, static_cast<float>(W - 1), static_cast<float>(H - 1)};
    std::copy(quad, quad + 4, f->bandQuad);
    const int rect[4] = {viewport[0], viewport[1], viewport[0] + W - 1, viewport[1] + H - 1};
    std::copy(rect, rect + 4, f->bandRect);
    CVar blend("console.blend", 0.75f);
    f->bandColor[0] = kBand[0];
    f->bandColor[1] = kBand[1];
    f->bandColor[2] = kBand[2];
    f->bandColor[3] = blend.getFloat();
    layoutText(in, f);
    if (in.glyphs && f->textShown && in.atlas)
        resolveGlyphs(*in.atlas, f);
}

} // namespace vorlik
