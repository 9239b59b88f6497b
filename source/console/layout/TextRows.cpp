// The wrapped rows of the scrollback: the word wrap, and the rows' counts
// kept from the oldest line so that a scroll position finds its line by a
// search.
#include "layout/TextRows.h"

#include "layout/CellPlacement.h"
#include "output/StyledText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlik {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// One row from `begin`: the piece's end and where the next row starts (past
// the white space or line feed at the break); `next` is text.size() when
// nothing follows. With cells, a row holds perRow cells of UTF-8 characters
// (a wide one takes two, a mark none), cut between whole characters; else
// perRow bytes.
void cutRow(const std::string& text, std::size_t begin, std::size_t perRow, bool cells,
            std::size_t* end, std::size_t* next) {
    const std::size_t n = text.size();
    const std::size_t limit = cells ? begin + bytesInCells(text.data() + begin, n - begin, perRow)
                                    : std::min(n, begin + perRow);
    // A line feed within the row, or just past its end, breaks there.
    const std::size_t reach = std::min(n, limit + 1) - begin;
    if (const void* feed = std::memchr(text.data() + begin, '\n', reach)) {
        *end = static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
        *next = *end + 1;
        return;
    }
    if (limit == n) {
        *end = *next = n;
        return;
    }
    // The last white space at which the row still holds its words: the one
    // just past the row's end counts, the row then being full.
    std::size_t cut = limit;
    while (cut > begin && !isSpace(text[cut]))
        --cut;
    std::size_t e = cut;
    while (e > begin && isSpace(text[e - 1]))
        --e;
    if (cut == begin || e == begin) { // one word longer than the row
        *end = *next = limit;
        return;
    }
    *end = e;
    std::size_t s = cut;
    while (s < n && isSpace(text[s]))
        ++s;
    *next = s;
}

} // namespace

bool TextSpan::within(std::uint64_t line, std::size_t length, std::size_t* from,
                      std::size_t* to) const {
    if (line < fromLine || line > toLine)
        return false;
    *from = line == fromLine ? std::min(fromChar, length) : 0;
    *to = line == toLine ? std::min(toChar, length) : length;
    return *from < *to;
}

void wrapText(const std::string& text, int perRow, std::vector<RowPiece>* pieces, bool cells) {
    pieces->clear();
    const std::size_t w = static_cast<std::size_t>(std::max(1, perRow));
    std::size_t begin = 0;
    do {
        std::size_t end, next;
        cutRow(text, begin, w, cells, &end, &next);
        pieces->push_back({begin, end});
        begin = next;
    } while (begin < text.size());
}

std::size_t wrappedRowCount(const std::string& text, int perRow, bool cells) {
    const std::size_t w = static_cast<std::size_t>(std::max(1, perRow));
    std::size_t rows = 0, begin = 0;
    do {
        std::size_t end, next;
        cutRow(text, begin, w, cells, &end, &next);
        ++rows;
        begin = next;
    } while (begin < text.size());
    return rows;
}

RowMetrics::RowMetrics(const GlyphAtlas* a, bool onCells) : atlas(a), cells(onCells) {
    if (!a)
        return;
    float most = 0.0f;
    for (const AtlasGlyph& g : a->glyphs)
        if (g.height > 0)
            most = std::max(most, g.yorig);
    below = static_cast<int>(std::ceil(most));
}

int RowMetrics::advance(const char* text, std::size_t from, std::size_t to) const {
    if (!atlas)
        return 0;
    if (cells)
        return static_cast<int>(std::floor(textAdvance(*atlas, text + from, to - from) + 0.0001f));
    float x = 0.0f;
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= GlyphAtlas::kFirst && c < GlyphAtlas::kFirst + GlyphAtlas::kCount)
            x += atlas->glyphs[c - GlyphAtlas::kFirst].xmove;
    }
    return static_cast<int>(std::floor(x + 0.0001f));
}

//-----------------------------------------------------------------------------
// The rows' counts
//-----------------------------------------------------------------------------

std::size_t TextRows::rowsOf(const ConsoleLine& line) const {
    if (!shape.takesRows(line))
        return 0;
    if (shape.showsAsWritten(line))
        return wrappedRowCount(line.text, perRow, shape.cells);
    return wrappedRowCount(shape.shownText(line), perRow, shape.cells);
}

void TextRows::countAll(const Scrollback& s) {
    ends.clear();
    cuts.clear();
    base = 0;
    long long sum = 0;
    for (std::size_t i = s.size(); i-- > 0;) {
        sum += static_cast<long long>(rowsOf(s[i]));
        ends.push_back(sum);
    }
}

void TextRows::sync(const Scrollback& s, const Layout& layout, std::uint64_t addedNow) {
    sync(s, layout.perRow(), layout, addedNow);
}

void TextRows::sync(const Scrollback& s, int perRowNow, std::uint64_t addedNow) {
    sync(s, perRowNow, Layout{1, 0, 0}, addedNow);
}

void TextRows::sync(const Scrollback& s, int perRowNow, const Layout& layout,
                    std::uint64_t addedNow) {
    const int width = std::max(1, perRowNow);
    const std::uint64_t fresh = addedNow - std::min(addedNow, added);
    const bool consistent = width == perRow && layout.sameShape(shape) && addedNow >= added &&
                            fresh <= s.size() && s.size() - fresh <= ends.size();
    perRow = width;
    shape = layout;
    added = addedNow;
    if (!consistent) {
        countAll(s);
        return;
    }
    // The oldest lines that went, then the new ones, oldest of them first.
    for (std::size_t drop = ends.size() - (s.size() - fresh); drop > 0; --drop) {
        base = ends.front();
        ends.pop_front();
    }
    long long sum = ends.empty() ? base : ends.back();
    for (std::size_t i = fresh; i-- > 0;) {
        sum += static_cast<long long>(rowsOf(s[i]));
        ends.push_back(sum);
    }
}

long long TextRows::total() const {
    return ends.empty() ? 0 : ends.back() - base;
}

void TextRows::find(long long row, std::size_t* index, std::size_t* piece) const {
    // Row `row` from the newest is row `fromOldest` from the oldest: the
    // first line whose rows end past it holds it (lines of no rows never do).
    const long long fromOldest = base + total() - 1 - row;
    const auto it = std::upper_bound(ends.begin(), ends.end(), fromOldest);
    const std::size_t k = static_cast<std::size_t>(it - ends.begin());
    const long long before = k == 0 ? base : ends[k - 1];
    *index = ends.size() - 1 - k;
    *piece = static_cast<std::size_t>(fromOldest - before);
}

long long TextRows::rowOf(std::size_t index, std::size_t piece) const {
    const std::size_t k = ends.size() - 1 - index;
    const long long before = k == 0 ? base : ends[k - 1];
    return base + total() - 1 - (before + static_cast<long long>(piece));
}

const std::vector<RowPiece>& TextRows::pieces(const Scrollback& s, std::size_t index) {
    Cut& cut = cuts[sequence(index)];
    if (cut.pieces.empty())
        wrapText(shownText(s, index), perRow, &cut.pieces, shape.cells);
    cut.used = true;
    return cut.pieces;
}

// A line's shown form is made once while it shows: its text is read again
// only when it comes back after a frame that did not show it.
TextRows::Cut& TextRows::formed(const Scrollback& s, std::size_t index) {
    Cut& cut = cuts[sequence(index)];
    if (!cut.formed) {
        const ConsoleLine& line = s[index];
        cut.asWritten = shape.showsAsWritten(line);
        if (!cut.asWritten) {
            StyledText shown = shape.shownForm(line);
            cut.shown = std::move(shown.text);
            cut.runs = std::move(shown.runs);
        }
        cut.formed = true;
    }
    cut.used = true;
    return cut;
}

const std::string& TextRows::shownText(const Scrollback& s, std::size_t index) {
    const Cut& cut = formed(s, index);
    return cut.asWritten ? s[index].text : cut.shown;
}

const std::vector<StyledRun>& TextRows::shownRuns(const Scrollback& s, std::size_t index) {
    return formed(s, index).runs;
}

void TextRows::forgetUnused() {
    for (auto it = cuts.begin(); it != cuts.end();) {
        if (!it->second.used) {
            it = cuts.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace vorlik
