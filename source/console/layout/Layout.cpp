// The console's geometry, shared by the frame builder and by scrolling.
#include "layout/Layout.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include "output/StyledText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace vorlik {

// NaN is tested first because std::clamp would hand it back, and converting NaN to int is
// undefined.
double Layout::clampBand(double band) {
    return std::isnan(band) ? 0.0 : std::clamp(band, -double(kMaxPixels), double(kMaxPixels));
}

int Layout::rowGapAt(float scale) {
    // lround takes halves away from zero, so scale 1.5 gives 7.5 and then 8; the max keeps one
    // pixel between rows at the smallest scales.
    return std::max(1, static_cast<int>(std::lround(kRowGap * static_cast<double>(scale))));
}

int Layout::maxLines() {
    TrieNode* leaf = gCVarTrie.findLeaf("console.max_lines");
    return leaf ? leaf->cvar->getInt() : 200;
}

void Layout::declareMaxLines() {
    static CVar maxLines("console.max_lines", 200); // lives until process exit
}

// With font size 12 and gap 5 the pitch is 17: a band of 300 pixels holds (300 - 8) / 17 = 17
// rows, so a page is 16 and one row stays in view as context.
int Layout::pageRows(float overlay) const {
    const double band = std::max(0.0, clampBand(static_cast<double>(overlay) * height));
    const int rows = (static_cast<int>(band) - kTextBoxInset) / rowPitch();
    return std::max(1, rows - 1);
}

int Layout::oldestOffset(const std::deque<ConsoleLine>& scrollback, float overlay) const {
    const int n = perRow();
    if (n <= 0)
        return 0;
    const int limit = maxLines();
    long long rows = 0;
    for (const ConsoleLine& line : scrollback) {
        if (!takesRows(line))
            continue;
        // The limit is tested before a line is added, so the last line counted may carry the total
        // past it.
        if (rows >= limit)
            break;
        // Whole rows plus one: at 80 characters a row, a line of 100 takes 2, and an empty line
        // still takes 1.
        rows += static_cast<long long>(shownLength(line) / n) + 1;
    }
    // Scrolled so far, the oldest row stands in the band's top row.
    const long long past = std::max(0LL, rows - pageRows(overlay));
    // The product is held in long long and capped before it is narrowed, so a long scrollback
    // cannot overflow the int.
    return static_cast<int>(std::min<long long>(past * rowPitch(), kMaxPixels));
}

bool Layout::takesRows(const ConsoleLine& line) const {
    if (line.flags & LINE_HIDDEN)
        return false;
    return !filter.active() || filter.shows(line);
}

std::size_t Layout::shownLength(const ConsoleLine& line) const {
    if (!styledText || !hasEscape(line.text))
        return line.text.size();
    return parseStyled(line.text).text.size();
}

std::string Layout::shownText(const ConsoleLine& line) const {
    if (!cells) {
        if (!styledText || !hasEscape(line.text))
            return line.text;
        return parseStyled(line.text).text;
    }
    return shownForm(line).text;
}

namespace {

// Where byte `at` of a text lands once the ranges (in order, from *next on)
// are taken out of it; *next and *taken follow the ranges passed.
std::size_t landing(const std::vector<ByteRange>& ranges, std::size_t at, std::size_t* next,
                    std::size_t* taken) {
    // With ranges [3, 5) and [8, 10), byte 9 passes the first range (taken 2) and stands 1 byte
    // inside the second, so it lands at 9 - 2 - 1 = 6. The cursor only moves forward, so
    // successive calls sharing it need positions that do not decrease.
    for (; *next < ranges.size() && ranges[*next].end <= at; ++*next)
        *taken += ranges[*next].end - ranges[*next].begin;
    const std::size_t inside =
        *next < ranges.size() && ranges[*next].begin < at ? at - ranges[*next].begin : 0;
    return at - *taken - inside;
}

// The marks past those drawn taken out of the text, and its runs moved with it.
void dropExcessMarks(StyledText* shown) {
    std::vector<ByteRange> ranges;
    excessMarks(shown->text.data(), shown->text.size(), &ranges);
    if (ranges.empty())
        return;
    std::size_t next = 0, taken = 0;
    std::vector<StyledRun> runs;
    for (StyledRun run : shown->runs) {
        const std::size_t begin = landing(ranges, run.begin, &next, &taken);
        // The end is mapped with copies of the cursor, so the next run resumes from this run's
        // begin and only the begins need to be in order.
        std::size_t endNext = next, endTaken = taken;
        run.length = landing(ranges, run.begin + run.length, &endNext, &endTaken) - begin;
        run.begin = begin;
        // A run that covered nothing but removed marks has shrunk to no length and is dropped.
        if (run.length > 0)
            runs.push_back(run);
    }
    std::string text;
    std::size_t from = 0;
    for (const ByteRange& r : ranges) {
        text.append(shown->text, from, r.begin - from);
        from = r.end;
    }
    text.append(shown->text, from, std::string::npos);
    shown->text = std::move(text);
    shown->runs = std::move(runs);
}

} // namespace

// Tells, without building the shown form, that shownForm would leave the text unchanged; any
// escape counts as a change.
bool Layout::showsAsWritten(const ConsoleLine& line) const {
    if (styledText && hasEscape(line.text))
        return false;
    if (!cells)
        return true;
    std::vector<ByteRange> ranges;
    excessMarks(line.text.data(), line.text.size(), &ranges);
    return ranges.empty();
}

// Escapes come out before marks are counted, so marks on both sides of an escape count over the
// same character. The runs from parseStyled are then moved to match the shortened text.
StyledText Layout::shownForm(const ConsoleLine& line) const {
    StyledText shown;
    if (styledText && hasEscape(line.text))
        shown = parseStyled(line.text);
    else
        shown.text = line.text;
    if (cells)
        dropExcessMarks(&shown);
    return shown;
}

// Sizes are left out on purpose: width, height, font size and row gap change where text is cut or
// placed, not which text shows. A caller that keeps wrapped rows has to compare perRow separately.
bool Layout::sameShape(const Layout& other) const {
    return styledText == other.styledText && cells == other.cells &&
           filter.minSeverity == other.filter.minSeverity && filter.text == other.filter.text &&
           filter.byChannel == other.filter.byChannel && filter.channels == other.filter.channels;
}

// The one taken off is the prompt's row; a band too short for any row gives 0 rather than a
// negative count.
int Layout::rowsAbove(int band) const {
    return std::max(0, (band - kTextBoxInset) / rowPitch() - 1);
}

// Rounds up: at pitch 17, offsets 1 to 17 give 1 row and 18 gives 2. The sum is made in long long
// because an offset near the int limit would overflow, and a negative offset counts as 0.
int Layout::rowsBack(int scrollOffset) const {
    const long long s = std::max(0, scrollOffset);
    return static_cast<int>((s + rowPitch() - 1) / rowPitch());
}

int Layout::settledBand(float overlay) const {
    return static_cast<int>(std::max(0.0, clampBand(static_cast<double>(overlay) * height)));
}

// With 40 rows in all, 16 above the prompt and pitch 17, the offset is 24 * 17 = 408.
int Layout::wrappedOldestOffset(long long totalRows, float overlay) const {
    const long long past = std::max(0LL, totalRows - rowsAbove(settledBand(overlay)));
    return static_cast<int>(std::min<long long>(past * rowPitch(), kMaxPixels));
}

} // namespace vorlik
