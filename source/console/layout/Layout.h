// The console's geometry, written once: the band's clamp, the row pitch, the
// prompt's place, the characters a row holds and "console.max_lines". The
// frame builder lays the frame out with it, and scrolling and paging count
// rows with it, so the two always agree. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include "output/LineFilter.h"
#include "output/StyledText.h"

#include <deque>

namespace vorlik {

struct Layout {
    static const int kTextLeft = 5;      // the left edge of all text
    static const int kPromptRaise = 7;   // the prompt's baseline above the band's lower edge
    static const int kRowGap = 5;        // the space between rows at display scale 1
    static const int kTextBoxInset = 8;  // the text box is the band less 8 pixels
    static const int kMaxPixels = 1 << 28; // band heights and scroll offsets stay within

    int fontSize; // at least 1
    int width;    // the viewport's, as last drawn
    int height;
    // Extended mode: colour escapes take no cells, and lines the filter
    // leaves out take no rows, in the frame and in scrolling alike.
    bool styledText = false;
    LineFilter filter = {};
    bool cells = false; // a row's characters are cells of UTF-8 text (wide ones two)
    int rowGap = kRowGap; // grows with the display scale, as the font does

    int rowPitch() const { return fontSize + rowGap; }
    // The gap at a display scale: kRowGap at scale 1, so classic mode's rows
    // stay where they always were; rounded as the font's size is.
    static int rowGapAt(float scale);
    // Characters per row; 0 when the viewport is too narrow for one (no lines then).
    int perRow() const { return static_cast<int>(width * 1.65 / fontSize); }

    // A band height of any float, within a range whose pixel arithmetic fits
    // an int, far past any window; NaN is 0.
    static double clampBand(double band);
    // "console.max_lines" as the frame reads it, 200 until it is declared.
    // Reading it declares nothing: a declaration would change where the name
    // stands in "cvar.ini".
    static int maxLines();
    // The first frame's declaration of "console.max_lines"; the handle lives
    // until process exit.
    static void declareMaxLines();

    // Paging, with the band as it stands once slid in ("console.overlay" may
    // hold anything): the rows the band shows, less one; at least 1.
    int pageRows(float overlay) const;
    // The scroll offset that brings the oldest line drawn into the band's top
    // row: hidden lines take no row, a long line one per row's worth of
    // characters, up to "console.max_lines".
    int oldestOffset(const std::deque<ConsoleLine>& scrollback, float overlay) const;
    // The line takes rows: it is no hidden line, and the filter shows it.
    bool takesRows(const ConsoleLine& line) const;
    // The characters a row counts of the line: its bytes, its escapes taken out.
    std::size_t shownLength(const ConsoleLine& line) const;
    // Those characters themselves: the line's text, its escapes taken out
    // (and, on the grid of cells, the marks past those drawn: kMarksDrawn).
    std::string shownText(const ConsoleLine& line) const;
    // The same with the colour runs over it; and whether it is the line's text.
    StyledText shownForm(const ConsoleLine& line) const;
    bool showsAsWritten(const ConsoleLine& line) const;
    // The same lines take rows, and the same characters show, in both.
    bool sameShape(const Layout& other) const;

    // The wrapped rows (extended mode). A band `band` pixels tall shows the
    // prompt's row and rowsAbove(band) rows over it, the top one wholly inside
    // the text box. Scrolled back by s pixels, rowsBack(s) rows of text have
    // gone below the view (a part of a row counts as a row), and the marker
    // row, when it shows, takes the row over the prompt.
    int rowsAbove(int band) const;
    int rowsBack(int scrollOffset) const;
    int settledBand(float overlay) const; // the band once slid in, in whole pixels
    // The scroll offset that puts the oldest of totalRows rows in the top row
    // of the settled band; 0 when they all fit.
    int wrappedOldestOffset(long long totalRows, float overlay) const;
};

} // namespace vorlik
