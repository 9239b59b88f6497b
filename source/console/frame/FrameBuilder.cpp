// The console's frame, laid out with no GL call: the band and its boxes, the
// prompt row with its cursor, the scrollback rows newest first, the marker
// row, and every glyph resolved where the text routines would light it. The
// renderers draw what this computes.
#include "frame/FrameBuilder.h"

#include <vorlik/CVar.h>
#include "text/Utf8.h"

#include "layout/CellPlacement.h"
#include "layout/GlyphPlacement.h"
#include "layout/Layout.h"
#include "output/StyledText.h"

#include <algorithm>
#include <cmath>
#include <vector>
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
    const std::vector<StyledRun>* runs; // none or empty: the whole line in its own colour
    bool uniform() const { return !runs || runs->empty(); }
};

// The unwrapped rows' line: parsed for the frame, which keeps what it shows.
ShownLine shownLine(const FrameInput& in, const ConsoleLine& line, ConsoleFrame* f,
                    std::deque<std::vector<StyledRun>>* runs) {
    if (!in.styledText || !hasEscape(line.text))
        return {line.text.data(), line.text.size(), nullptr};
    StyledText styled = parseStyled(line.text);
    f->shownTexts.push_back(std::move(styled.text));
    runs->push_back(std::move(styled.runs));
    const std::string& shown = f->shownTexts.back();
    return {shown.data(), shown.size(), &runs->back()};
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

bool asciiOnly(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// One row of a line: the shown bytes [start, start + count) at baseline y.
// A line in one colour is one text, as ever; a styled one is a text per run
// the row crosses, each starting where the glyphs before it left the pen.
void pushRow(const FrameInput& in, const ShownLine& line, std::size_t start, std::size_t count,
             int y, const ConsoleColor& color, ConsoleFrame* f) {
    if (line.uniform() || !in.atlas || count == 0) {
        f->texts.push_back(
            {false, Layout::kTextLeft, y, color.r, color.g, color.b, line.text + start, count});
        return;
    }
    const std::size_t end = start + count;
    float pen = static_cast<float>(Layout::kTextLeft);
    std::size_t at = start;
    // The run holding the row's first byte: a long line's rows each look at
    // their own runs only.
    const std::vector<StyledRun>& runs = *line.runs;
    auto run =
        std::upper_bound(runs.begin(), runs.end(), start,
                         [](std::size_t byte, const StyledRun& r) { return byte < r.begin; });
    for (--run; run != runs.end() && run->begin < end; ++run) {
        const std::size_t b = std::max(at, run->begin), e = std::min(end, run->begin + run->length);
        const float r = run->lineColor ? color.r : run->r, g = run->lineColor ? color.g : run->g,
                    bl = run->lineColor ? color.b : run->b;
        f->texts.push_back(
            {false, static_cast<int>(std::floor(pen + 0.5f)), y, r, g, bl, line.text + b, e - b});
        // Bytes below 0x80 move the pen on the grid of cells as they do
        // without it, so only other characters need decoding.
        pen += in.glyphFor && !asciiOnly(line.text + b, e - b)
                   ? textAdvance(*in.atlas, line.text + b, e - b)
                   : penAdvance(*in.atlas, line.text + b, e - b);
        at = e;
    }
}

FrameText text(bool windowPos, int x, int y, const ConsoleColor& c, const std::string& s) {
    return {windowPos, x, y, c.r, c.g, c.b, s.data(), s.size()};
}

// The prompt row's text: the head, then the line, read by index so that
// nothing joins them and only the part that shows is ever copied.
struct PromptRow {
    const std::string& head;
    std::string_view line;
    std::size_t size() const { return head.size() + line.size(); }
    unsigned char at(std::size_t i) const {
        return static_cast<unsigned char>(i < head.size() ? head[i] : line[i - head.size()]);
    }
    void copy(std::size_t from, std::size_t to, std::string* out) const {
        out->clear();
        if (from < head.size())
            out->append(head, from, std::min(to, head.size()) - from);
        if (to > head.size()) {
            const std::size_t lineFrom = std::max(from, head.size()) - head.size();
            out->append(line.substr(lineFrom, to - head.size() - lineFrom));
        }
    }
};

// How far along a piece of text drawn from the row's left edge a glyph can
// still light a pixel inside the clip box: the count of bytes worth drawing.
// The pen moves right only, so once it stands past the clip box's right edge
// by more than any glyph reaches back, nothing after lights a pixel. A font
// whose pen moves left somewhere gives the whole length.
template <typename CharAt>
std::size_t shownLength(const GlyphAtlas* atlas, int clipRight, std::size_t length, CharAt at) {
    if (!atlas)
        return length;
    float reachBack = 0.0f;
    for (const AtlasGlyph& g : atlas->glyphs) {
        if (g.xmove < 0.0f)
            return length;
        reachBack = std::max(reachBack, g.xorig);
    }
    float x = static_cast<float>(pixelBefore(Layout::kTextLeft));
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = at(i);
        if (c < GlyphAtlas::kFirst || c >= GlyphAtlas::kFirst + GlyphAtlas::kCount)
            continue; // draws nothing and leaves the pen
        if (std::floor(x + kGlyphPlaceEpsilon - reachBack) >= clipRight)
            return i;
        x += atlas->glyphs[c - GlyphAtlas::kFirst].xmove;
    }
    return length;
}

// The cells of the row's bytes [from, to), read in place.
std::size_t cellsBetween(const PromptRow& row, std::size_t from, std::size_t to) {
    std::size_t cells = 0;
    const auto count = [&](const char* text, std::size_t length) {
        CellScanner scan(text, length);
        char32_t c;
        std::size_t at, size;
        int w;
        while (scan.next(&c, &at, &size, &w))
            cells += static_cast<std::size_t>(w) + scan.skipRepeats();
    };
    const std::size_t head = row.head.size();
    if (from < head)
        count(row.head.data() + from, std::min(to, head) - from);
    if (to > head) {
        const std::size_t lineFrom = std::max(from, head) - head;
        count(row.line.data() + lineFrom, to - head - lineFrom);
    }
    return cells;
}

// The start of the first whole character at or after byte `at` of the row:
// a scrolled row counts bytes, so it may begin inside a character of the
// line, and then begins after it. Looks back three bytes at most.
std::size_t wholeCharacterFrom(const PromptRow& row, std::size_t at) {
    const std::size_t head = row.head.size();
    if (at <= head || at >= row.size())
        return at;
    const char* line = row.line.data();
    const std::size_t i = at - head;
    for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
        std::size_t size = 0;
        decodeUtf8(line, row.line.size(), i - back, &size);
        if (size > back)
            return at - back + size; // inside a well-formed character
    }
    return at;
}

// On the grid of cells: the row's characters from `start` as placeCharacters
// draws them, copied into *out: whole characters until the pen stands past
// the clip box by more than any glyph reaches back, without the marks past
// those drawn over one character. Returns the row's byte where they end.
std::size_t copyShownCharacters(const GlyphAtlas& atlas, const PromptRow& row, std::size_t start,
                                int clipRight, std::string* out) {
    out->clear();
    float reachBack = 0.0f;
    bool leftward = false; // a pen that moves left somewhere: everything may show
    for (const AtlasGlyph& g : atlas.glyphs) {
        leftward = leftward || g.xmove < 0.0f;
        reachBack = std::max(reachBack, g.xorig);
    }
    const float cell = cellPixels(atlas);
    float x = static_cast<float>(pixelBefore(Layout::kTextLeft));
    MarkRun marks;
    std::size_t end = start;
    bool past = false;
    const auto walk = [&](const char* text, std::size_t length, std::size_t offset) {
        CellScanner scan(text, length);
        char32_t c;
        std::size_t at, size;
        int cells;
        while (!past && scan.next(&c, &at, &size, &cells)) {
            const bool control = isControl(c);
            if (!control && cells > 0 && !leftward &&
                std::floor(x + kGlyphPlaceEpsilon - reachBack) >= clipRight) {
                past = true;
                return;
            }
            end = offset + at + size;
            if (!control && !marks.drawn(cells)) {
                scan.skipRepeats();
                end = offset + scan.position();
                continue;
            }
            out->append(text + at, size);
            if (control)
                continue;
            const bool ascii =
                c >= GlyphAtlas::kFirst && c < GlyphAtlas::kFirst + GlyphAtlas::kCount;
            x += ascii ? atlas.glyphs[c - GlyphAtlas::kFirst].xmove
                       : cell * static_cast<float>(cells);
        }
    };
    const std::size_t head = row.head.size();
    if (start < head)
        walk(row.head.data() + start, head - start, start);
    const std::size_t lineFrom = std::max(start, head) - head;
    walk(row.line.data() + lineFrom, row.line.size() - lineFrom, head + lineFrom);
    return end;
}

// The first byte of the row that shows. From the start, unless the row
// scrolls and the cursor would stand past the cells that fit: then the row
// moves left by half a row's cells at a time, so typing at the end moves it
// now and then, not at every key.
std::size_t promptStart(const FrameInput& in, std::size_t column, int clipRight) {
    if (!in.promptScroll || !in.atlas)
        return 0;
    float cell = 0.0f; // the widest advance: every cell holds any character
    for (const AtlasGlyph& g : in.atlas->glyphs)
        cell = std::max(cell, g.xmove);
    if (cell <= 0.0f)
        return 0;
    const float room = static_cast<float>(clipRight - pixelBefore(Layout::kTextLeft));
    const std::size_t cells = room > cell ? static_cast<std::size_t>(room / cell) : 1;
    if (column < cells)
        return 0;
    const std::size_t step = std::max<std::size_t>(1, cells / 2);
    return ((column - cells) / step + 1) * step;
}

// The prompt row at baseline y: the prompt's text and the cursor, cut where
// they stop showing. A cursor at the end is the row's last character; one
// inside the line is drawn over the text by a second piece of spaces and '_'
// from the same start, so the glyph advances put it exactly under the
// character it stands before.
void layoutPrompt(const FrameInput& in, int y, ConsoleFrame* f) {
    const bool shown = in.band.cursorOn;
    const PromptRow row{in.promptHead, in.promptLine};
    const int clipRight = f->textBox[0] + f->textBox[2];
    const std::size_t full = std::min(in.promptColumn, row.size());
    std::size_t start = promptStart(in, full, clipRight);
    if (in.glyphFor && in.promptCells)
        start = std::min(full, wholeCharacterFrom(row, start));
    const std::size_t size = row.size() - start, column = full - start;
    std::size_t end;
    if (in.glyphFor) {
        end = copyShownCharacters(*in.atlas, row, start, clipRight, &f->prompt);
    } else {
        end = start + shownLength(in.atlas, clipRight, size,
                                  [&](std::size_t i) { return row.at(start + i); });
        row.copy(start, end, &f->prompt);
    }
    if (column == size) {
        if (end == row.size())
            f->prompt.push_back(shown ? '_' : ' ');
        f->texts.push_back(text(true, Layout::kTextLeft, y, in.commandColor, f->prompt));
    } else {
        f->texts.push_back(text(true, Layout::kTextLeft, y, in.commandColor, f->prompt));
        if (shown) {
            // The cursor's text: a space for each cell before it, then '_'.
            const std::size_t cells = in.promptCells ? cellsBetween(row, start, full) : column;
            const std::size_t cursorEnd =
                shownLength(in.atlas, clipRight, cells + 1,
                            [cells](std::size_t i) { return i < cells ? ' ' : '_'; });
            f->cursor.assign(std::min(cursorEnd, cells), ' ');
            if (cursorEnd > cells)
                f->cursor.push_back('_');
            f->texts.push_back(text(true, Layout::kTextLeft, y, in.commandColor, f->cursor));
        }
    }
    f->promptTexts = f->texts.size();
}

// The marker row at baseline y: the unit repeated across the row.
void addMarker(const FrameInput& in, int perRow, int y, ConsoleFrame* f) {
    f->markerText.clear();
    for (int i = 0; i < perRow; ++i)
        f->markerText.push_back(kMarkerUnit[i % (sizeof kMarkerUnit - 1)]);
    f->texts.push_back(text(false, Layout::kTextLeft, y, in.commandColor, f->markerText));
    f->marker = true;
}

// The signature row at baseline y, in the functions' colour, cut to the row
// (never inside a character).
void addSignature(const FrameInput& in, int perRow, int y, ConsoleFrame* f) {
    f->signatureText = in.signature;
    std::size_t end = std::min<std::size_t>(f->signatureText.size(), perRow);
    while (end > 0 && end < f->signatureText.size() &&
           (static_cast<unsigned char>(f->signatureText[end]) & 0xC0) == 0x80)
        --end;
    f->signatureText.resize(end);
    f->texts.push_back(text(false, Layout::kTextLeft, y, in.functionColor, f->signatureText));
}

// The row over the prompt: the marker while scrolled back, else the signature.
bool rowOverPrompt(const FrameInput& in) {
    return in.marker || !in.signature.empty();
}

void addRowOverPrompt(const FrameInput& in, int perRow, int y, ConsoleFrame* f) {
    if (in.marker)
        addMarker(in, perRow, y, f);
    else if (!in.signature.empty())
        addSignature(in, perRow, y, f);
}

//-----------------------------------------------------------------------------
// The wrapped rows
//-----------------------------------------------------------------------------

// A selected stretch of one row: a fill in the line's colour under its cells,
// and the same characters drawn again over it in the band's colour.
void invertSelected(const RowMetrics& m, const ConsoleColor& color, const char* line,
                    RowPiece piece, std::size_t from, std::size_t to, int y, int pitch,
                    ConsoleFrame* f, std::vector<FrameText>* over) {
    from = std::max(from, piece.begin);
    to = std::min(to, piece.end);
    if (from >= to)
        return;
    const int x0 = Layout::kTextLeft + m.advance(line, piece.begin, from);
    const int x1 = x0 + m.advance(line, from, to);
    const int vx = f->viewport[0], vy = f->viewport[1];
    f->rects.push_back(
        {vx + x0, vy + y - m.below, vx + x1, vy + y - m.below + pitch, color.r, color.g, color.b});
    over->push_back({false, x0, y, kBand[0], kBand[1], kBand[2], line + from, to - from});
}

// The find's matches in one row: a fill under each, drawn before every glyph,
// so the text keeps its colour over it.
void markFound(const FrameInput& in, const RowMetrics& m, const std::string& shown,
               std::uint64_t sequence, RowPiece piece, int y, int pitch, ConsoleFrame* f) {
    const std::size_t length = in.find->text().size();
    const TextSpan* current = in.find->current();
    for (std::size_t start : in.find->matchesIn(shown)) {
        const std::size_t from = std::max(start, piece.begin);
        const std::size_t to = std::min(start + length, piece.end);
        if (from >= to)
            continue;
        const bool now = current && current->fromLine == sequence && current->fromChar == start;
        const ConsoleColor& c = now ? in.currentColor : in.foundColor;
        const int x0 = Layout::kTextLeft + m.advance(shown.data(), piece.begin, from);
        const int x1 = x0 + m.advance(shown.data(), from, to);
        const int vx = f->viewport[0], vy = f->viewport[1];
        f->rects.push_back(
            {vx + x0, vy + y - m.below, vx + x1, vy + y - m.below + pitch, c.r, c.g, c.b});
    }
}

// The prompt keeps its row; while scrolled back the marker takes the row over
// it. The rows above show the scrollback from the scroll position: the top
// row shows the row rowsAbove - 1 + rowsBack from the newest, so each row
// scrolled brings one older row in at the top, and a scroll position past
// the oldest row shows the oldest in the top row. Rows are found through the
// counts; only the lines shown are cut.
void layoutWrapped(const FrameInput& in, const Layout& layout, int h, int yp, ConsoleFrame* f) {
    layoutPrompt(in, yp, f);
    const int perRow = layout.perRow();
    if (perRow <= 0)
        return;
    TextRows& rows = *in.rows;
    rows.sync(*in.scrollback, layout, in.linesAdded);
    const int pitch = layout.rowPitch();
    const int above = layout.rowsAbove(h);
    const long long total = rows.total();
    const long long back =
        std::min<long long>(layout.rowsBack(in.scrollOffset), std::max(0LL, total - above));
    const int first = rowOverPrompt(in) ? 2 : 1; // the lowest row position of text
    // The marker covers the newest row scrolled to; the signature row pushes
    // the rows up instead, losing none.
    const int hidden = in.marker ? 1 : first;
    const int maxLines = Layout::maxLines();
    const RowMetrics metrics(in.atlas, layout.cells);
    std::vector<FrameText> over; // the selection's characters, drawn after every row
    for (int p = first; p <= above && p - first < maxLines; ++p) {
        const long long row = p - hidden + back;
        if (row >= total)
            break;
        std::size_t index, pieceIndex;
        rows.find(row, &index, &pieceIndex);
        const ConsoleLine& line = (*in.scrollback)[index];
        const std::vector<RowPiece>& pieces = rows.pieces(*in.scrollback, index);
        const RowPiece piece = pieces[pieceIndex];
        const ConsoleColor& color = lineColor(in, line.flags);
        const int y = yp + p * pitch;
        // A line with colour escapes shows its text without them, made once
        // with its colour runs and kept with its rows, which the frame's texts
        // point into.
        const std::string* shown = &rows.shownText(*in.scrollback, index);
        const ShownLine sl{shown->data(), shown->size(), &rows.shownRuns(*in.scrollback, index)};
        pushRow(in, sl, piece.begin, piece.end - piece.begin, y, color, f);
        if (in.find && !in.find->text().empty())
            markFound(in, metrics, *shown, rows.sequence(index), piece, y, pitch, f);
        std::size_t from, to;
        if (in.selection && in.selection->within(rows.sequence(index), shown->size(), &from, &to))
            invertSelected(metrics, color, shown->data(), piece, from, to, y, pitch, f, &over);
    }
    rows.forgetUnused();
    f->texts.insert(f->texts.end(), over.begin(), over.end());
    addRowOverPrompt(in, perRow, yp + pitch, f);
}

// The scrollback's rows newest first from the prompt up, and the marker row.
void layoutText(const FrameInput& in, ConsoleFrame* f) {
    const int fs = in.fontSize, s = in.scrollOffset;
    const int W = f->viewport[2], H = f->viewport[3];
    Layout layout{fs, W, H};
    layout.rowGap = in.rowGap;
    layout.styledText = in.styledText;
    layout.filter = in.filter;
    layout.cells = static_cast<bool>(in.glyphFor); // extended mode's characters on the grid
    const int h = static_cast<int>(in.band.text);
    Layout::declareMaxLines();
    if (h < Layout::kTextBoxInset)
        return; // the text box would be empty: no text until the band grows
    f->textShown = true;
    const int textBox[4] = {1, static_cast<int>(H - in.band.textBox + 1), W,
                            h - Layout::kTextBoxInset};
    std::copy(textBox, textBox + 4, f->textBox);

    const int yp = H - h + Layout::kPromptRaise;
    if (in.rows) {
        layoutWrapped(in, layout, h, yp, f);
        return;
    }
    layoutPrompt(in, yp - s, f);
    const int perRow = layout.perRow();
    const int pitch = layout.rowPitch();
    const int markerY = yp + pitch;
    const bool marker = in.marker && perRow > 0;
    // The signature row pushes the rows up a row; the marker's covers one.
    const bool signature = !in.marker && !in.signature.empty() && perRow > 0;
    const int maxLines = Layout::maxLines();
    int rows = h / fs + s / fs - (signature ? 1 : 0);
    int y = yp + pitch * (signature ? 2 : 1);
    int drawn = 0;
    std::deque<std::vector<StyledRun>> runs; // of the styled lines shown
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
        const ShownLine shown = shownLine(in, line, f, &runs);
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
    if (marker || signature)
        addRowOverPrompt(in, perRow, markerY, f);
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
    KeptGlyphs* kept = in.kept;
    if (kept)
        kept->startFrame(&atlas, static_cast<bool>(in.glyphFor), f->viewport);
    for (std::size_t i = 0; i < f->texts.size(); ++i) {
        FrameText& t = f->texts[i];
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
        if (kept && kept->take(i, t, x, y, &f->glyphs)) {
            t.glyphCount = f->glyphs.size() - t.firstGlyph;
            continue;
        }
        if (in.glyphFor)
            resolveCharacters(in, t, x, y, f);
        else
            placeGlyphs(atlas.glyphs, reinterpret_cast<const unsigned char*>(t.text), t.length, x,
                        y, [&](int, const AtlasGlyph& g, int left, int bottom) {
                            f->glyphs.push_back({left, bottom, left + g.width, bottom + g.height,
                                                 g.u, g.v, t.r, t.g, t.b});
                        });
        t.glyphCount = f->glyphs.size() - t.firstGlyph;
        if (kept)
            kept->keep(i, t, x, y, f->glyphs.data() + t.firstGlyph, t.glyphCount);
    }
}

// A full atlas that made room while the glyphs were resolved moved the
// frame's glyphs found before: the second pass finds them all where they
// now are (a frame makes room once at most, so it changes nothing more).
void resolveAgainstAtlas(const FrameInput& in, ConsoleFrame* f) {
    const std::uint64_t generation = in.atlas->generation;
    resolveGlyphs(in, *in.atlas, f);
    if (in.atlas->generation == generation || !in.glyphFor)
        return;
    f->glyphs.clear();
    f->unicodeText = false;
    resolveGlyphs(in, *in.atlas, f);
}

} // namespace

//-----------------------------------------------------------------------------
// The kept glyphs
//-----------------------------------------------------------------------------

// A new atlas, font, grid or viewport drops every kept text: its glyphs may
// lie elsewhere now.
void KeptGlyphs::startFrame(const GlyphAtlas* atlas, bool cells, const int viewport[4]) {
    const bool same = atlas == atlas_ && atlas->generation == generation_ && cells == cells_ &&
                      std::equal(viewport, viewport + 4, viewport_);
    if (same)
        return;
    texts_.clear();
    atlas_ = atlas;
    generation_ = atlas->generation;
    cells_ = cells;
    std::copy(viewport, viewport + 4, viewport_);
}

// Exact comparisons: the glyphs were placed from these very numbers.
bool KeptGlyphs::same(const Text& k, const FrameText& t, float x, float y) const {
    return k.valid && k.x == x && k.y == y && k.r == t.r && k.g == t.g && k.b == t.b &&
           k.bytes.size() == t.length && std::equal(k.bytes.begin(), k.bytes.end(), t.text);
}

bool KeptGlyphs::take(std::size_t index, const FrameText& t, float x, float y,
                      std::vector<FrameGlyph>* out) const {
    if (index >= texts_.size() || !same(texts_[index], t, x, y))
        return false;
    const std::vector<FrameGlyph>& glyphs = texts_[index].glyphs;
    out->insert(out->end(), glyphs.begin(), glyphs.end());
    return true;
}

void KeptGlyphs::keep(std::size_t index, const FrameText& t, float x, float y,
                      const FrameGlyph* glyphs, std::size_t count) {
    if (texts_.size() <= index)
        texts_.resize(index + 1);
    Text& k = texts_[index];
    k.valid = !(cells_ && beyondAscii(t)); // such characters are asked for every frame
    if (!k.valid)
        return;
    k.bytes.assign(t.text, t.length);
    k.x = x, k.y = y, k.r = t.r, k.g = t.g, k.b = t.b;
    k.glyphs.assign(glyphs, glyphs + count);
}

void buildConsoleFrame(const FrameInput& in, const int viewport[4], ConsoleFrame* f) {
    f->texts.clear();
    f->rects.clear();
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
    const int bandBox[4] = {1, static_cast<int>(H - in.band.box), W, H};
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
        resolveAgainstAtlas(in, f);
}

} // namespace vorlik
