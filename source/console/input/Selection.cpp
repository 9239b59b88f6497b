/*
 * Keeps a selection as a fixed anchor and a span: begin() sets both from the point hit,
 * stretchTo() rebuilds the span, and text() reads it from the rows.
 */
#include "input/Selection.h"

namespace vorlik {

bool Selection::begin(int x, int y, bool word) {
    clear();
    TextPoint at;
    if (!pointAt || !pointAt(x, y, word, &at))
        return false;
    anchor = at;
    selection = word ? wordAround(*rows, *scrollback, *linesAdded, at) : spanBetween(at, at);
    selected = true;
    return true;
}

bool Selection::stretchTo(int x, int y) {
    TextPoint at;
    if (!selected || !pointAt || !pointAt(x, y, false, &at))
        return false;
    // Measured from the anchor and not from the last span, so a drag can turn back past its start.
    selection = spanBetween(anchor, at);
    return true;
}

std::string Selection::text() const {
    if (!has())
        return "";
    return spanText(*rows, *scrollback, *linesAdded, selection);
}

} // namespace vorlik
