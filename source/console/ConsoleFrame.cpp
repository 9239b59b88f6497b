// The console's frame, laid out with no GL call: the band and its boxes, the
// prompt row with its cursor, the scrollback rows newest first, and in extended
// mode the scrolled-back marker. The renderers draw what this computes.
#include <vorlik/Console.h>

#include <algorithm>
#include <string>

namespace vorlik {

namespace {

const int kTextLeft = 5;
const int kPromptRaise = 7; // the prompt's baseline above the band's lower edge
const int kRowGap = 5;      // row spacing is fontSize + kRowGap
const int kMinTextBand = 8; // below this the text box would have no height
const float kBand[3] = {0.8f, 0.2f, 0.3f};
const char kMarkerUnit[] = "^   "; // the marker row repeats this across the row

const ConsoleColor& lineColor(const Console& console, int flags) {
    if (flags & LINE_FUNCTION)
        return console.functionColor;
    if (flags & LINE_ERROR)
        return console.errorColor;
    return console.textColor;
}

FrameText text(bool windowPos, int x, int y, const ConsoleColor& c, const std::string& s) {
    return {windowPos, x, y, c.r, c.g, c.b, s.data(), s.size()};
}

} // namespace

void Console::buildFrame(const int viewport[4], ConsoleFrame* f) {
    f->texts.clear();
    f->promptTexts = 0;
    f->marker = false;
    f->textShown = false;
    std::copy(viewport, viewport + 4, f->viewport);
    *windowWidth = viewport[2];
    *windowHeight = viewport[3];
    const int W = viewport[2], H = viewport[3];
    f->drawn = open && W > 0 && H > 0; // an empty viewport: nothing to draw
    if (!f->drawn)
        return;
    // The band's box starts at window column 1 and reaches past the window's
    // top; its quad covers the viewport.
    const int bandBox[4] = {1, static_cast<int>(H - height()), W, H};
    std::copy(bandBox, bandBox + 4, f->bandBox);
    const float quad[4] = {0.0f, 0.0f, static_cast<float>(W - 1), static_cast<float>(H - 1)};
    std::copy(quad, quad + 4, f->bandQuad);
    CVar blend("console.blend", 0.75f);
    f->bandColor[0] = kBand[0];
    f->bandColor[1] = kBand[1];
    f->bandColor[2] = kBand[2];
    f->bandColor[3] = blend.getFloat();
    layoutText(f);
}

void Console::layoutText(ConsoleFrame* f) {
    const int fs = fontSize, s = scrollOffset;
    const int W = *windowWidth, H = *windowHeight;
    const int h = static_cast<int>(height());
    static CVar maxLines("console.max_lines", 200); // lives until process exit
    if (h < kMinTextBand)
        return; // the text box would be empty: no text until the band grows
    f->textShown = true;
    const int textBox[4] = {1, static_cast<int>(H - height() + 1), W, h - kMinTextBand};
    std::copy(textBox, textBox + 4, f->textBox);

    const int yp = H - h + kPromptRaise;
    layoutPrompt(f, yp - s);
    // Characters per row; a viewport too narrow for one character shows no lines.
    const int perRow = static_cast<int>(W * 1.65 / fs);
    const int markerY = yp + fs + kRowGap;
    const bool marker = scrollMarkerShown() && perRow > 0;
    int rows = h / fs + s / fs;
    int y = yp + fs + kRowGap;
    int drawn = 0;
    for (int n = 1; n < rows && perRow > 0; ++n) {
        if (drawn >= maxLines.getInt())
            break;
        if (static_cast<std::size_t>(n - 1) >= scrollback.size())
            break;
        const ConsoleLine& line = scrollback[n - 1];
        if (line.flags & LINE_HIDDEN) {
            ++rows; // hidden lines take no row
            continue;
        }
        const ConsoleColor& color = lineColor(*this, line.flags);
        const std::size_t length = line.text.size();
        const int k = static_cast<int>(length / perRow);
        drawn += k + 1;
        // Pieces go bottom-up, so the first piece is the highest.
        for (int j = k; j >= 0; --j) {
            if (j < k) {
                --rows;
                y += fs + kRowGap;
            }
            // The marker's row stands alone: rows less than a row away give way.
            if (marker && y - s > markerY - fs - kRowGap && y - s < markerY + fs + kRowGap)
                continue;
            const std::size_t start = static_cast<std::size_t>(j) * perRow;
            f->texts.push_back({false, kTextLeft, y - s, color.r, color.g, color.b,
                                line.text.data() + start,
                                std::min<std::size_t>(perRow, length - start)});
        }
        y += fs + kRowGap;
    }
    if (marker) {
        f->markerText.clear();
        for (int i = 0; i < perRow; ++i)
            f->markerText.push_back(kMarkerUnit[i % (sizeof kMarkerUnit - 1)]);
        f->texts.push_back(text(false, kTextLeft, markerY, commandColor, f->markerText));
        f->marker = true;
    }
}

// The prompt row at baseline y: the prompt's text and the cursor. A cursor at
// the end is the row's last character; one inside the line is drawn over the
// text by a second piece of spaces and '_' from the same start, so the glyph
// advances put it exactly under the character it stands before.
void Console::layoutPrompt(ConsoleFrame* f, int y) {
    const bool shown = cursorOn();
    const std::string text = promptText();
    const std::size_t column = std::min(promptCursorColumn(), text.size());
    f->prompt.assign(text);
    if (column == text.size()) {
        f->prompt.push_back(shown ? '_' : ' ');
        f->texts.push_back(vorlik::text(true, kTextLeft, y, commandColor, f->prompt));
    } else {
        f->texts.push_back(vorlik::text(true, kTextLeft, y, commandColor, f->prompt));
        if (shown) {
            f->cursor.assign(column, ' ').push_back('_');
            f->texts.push_back(vorlik::text(true, kTextLeft, y, commandColor, f->cursor));
        }
    }
    f->promptTexts = f->texts.size();
}

} // namespace vorlik
