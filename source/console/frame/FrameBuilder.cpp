// The console's frame, laid out with no GL call: the band and its boxes, the
// prompt row with its cursor, the scrollback rows newest first, the marker
// row, and every glyph resolved where the text routines would light it. The
// renderers draw what this computes.
#include "frame/FrameBuilder.h"

#include "frame/GlyphPlacement.h"
#include "frame/Layout.h"
#include "output/StyledText.h"

#include <algorithm>
#include <cmath>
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
    if (in.severityColors && (flags & LINE_WARNING))
        return in.warningColor;
    return in.textColor;
}

// A line as its rows show it: its bytes, or with styled text its text
// without the escapes (kept in the frame) and the colour runs over it.
struct ShownLine {
    const char* text;
    std::size_t length;
    std::vector<StyledRun> runs; // empty: the whole line in its own colour
};

ShownLine shownLine(const FrameInput& in, const ConsoleLine& line, ConsoleFrame* f) {
    if (!in.styledText || !hasEscape(line.text))
        return {line.text.data(), line.text.size(), {}};
    StyledText styled = parseStyled(line.text);
    f->shownTexts.push_back(std::move(styled.text));
    const std::string& shown = f->shownTexts.back();
    return {shown.data(), shown.size(), std::move(styled.runs)};
}

// How far the pen moves over these bytes, as the text routines move it.
float penAdvance(const GlyphAtlas& atlas, const char* text, std::size_t length) {
    float x = 0.0f;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= GlyphAtlas::kFirst && c < GlyphAtlas::kFirst + GlyphAtlas::kCount)
            x += atlas.glyphs[c - GlyphAtlas::kFirst].xmove;
    }
    return x;
}

// One row of a line: the shown bytes [start, start + count) at baseline y.
// A line in one colour is one text, as ever; a styled one is a text per run
// the row crosses, each starting where the glyphs before it left the pen.
void pushRow(const FrameInput& in, const ShownLine& line, std::size_t start, std::size_t count,
             int y, const ConsoleColor& color, ConsoleFrame* f) {
    if (line.runs.empty() || !in.atlas || count == 0) {
        f->texts.push_back(
            {false, Layout::kTextLeft, y, color.r, color.g, color.b, line.text + start, count});
        return;
    }
    const std::size_t end = start + count;
    float pen = static_cast<float>(Layout::kTextLeft);
    std::size_t at = start;
    // The run holding the row's first byte: a long line's rows each look at
    // their own runs only.
    auto run =
        std::upper_bound(line.runs.begin(), line.runs.end(), start,
                         [](std::size_t byte, const StyledRun& r) { return byte < r.begin; });
    for (--run; run != line.runs.end() && run->begin < end; ++run) {
        const std::size_t b = std::max(at, run->begin), e = std::min(end, run->begin + run->length);
        const float r = run->lineColor ? color.r : run->r, g = run->lineColor ? color.g : run->g,
                    bl = run->lineColor ? color.b : run->b;
        f->texts.push_back(
            {false, static_cast<int>(std::floor(pen + 0.5f)), y, r, g, bl, line.text + b, e - b});
        pen += in.glyphFor ? textAdvance(*in.atlas, line.text + b, e - b)
                           : penAdvance(*in.atlas, line.text + b, e - b);
        at = e;
    }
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
    const std::size_t column = std::min(in.promptColumn, prompt.size());
    f->prompt.assign(prompt);
    if (column == prompt.size()) {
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
    Layout layout{fs, W, H};
    layout.styledText = in.styledText;
    layout.filter = in.filter;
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
        if (!layout.takesRows(line)) {
            ++rows; // hidden lines take no row, nor lines the filter leaves out
            continue;
        }
        const ConsoleColor& color = lineColor(in, line.flags);
        const ShownLine shown = shownLine(in, line, f);
        const std::size_t length = shown.length;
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
            pushRow(in, shown, start, std::min<std::size_t>(perRow, length - start), y - s, color,
                    f);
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

bool beyondAscii(const FrameText& t) {
    for (std::size_t i = 0; i < t.length; ++i)
        if (static_cast<unsigned char>(t.text[i]) >= 0x80)
            return true;
    return false;
}

// A text's glyphs, character by character on the grid of cells. Texts of
// bytes below 0x80 alone leave the frame drawable by the display lists.
void resolveCharacters(const FrameInput& in, const FrameText& t, float x, float y,
                       ConsoleFrame* f) {
    f->unicodeText = f->unicodeText || beyondAscii(t);
    placeCharacters(*in.atlas, in.glyphFor, t.text, t.length, x, y,
                    [&](const AtlasGlyph& g, int left, int bottom) {
                        f->glyphs.push_back({left, bottom, left + g.width, bottom + g.height, g.u,
                                             g.v, t.r, t.g, t.b});
                    });
}

// Each text's glyphs where the text routines would light them: a window
// position starts one pixel left of and below (x, y); a row's raster position
// goes through the viewport, and one outside it draws nothing.
void resolveGlyphs(const FrameInput& in, const GlyphAtlas& atlas, ConsoleFrame* f) {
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
        if (in.glyphFor) {
            resolveCharacters(in, t, x, y, f);
            t.glyphCount = f->glyphs.size() - t.firstGlyph;
            continue;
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
    f->shownTexts.clear();
    f->atlas = in.atlas;
    f->unicodeText = false;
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
        resolveGlyphs(in, *in.atlas, f);
}

} // namespace vorlik
