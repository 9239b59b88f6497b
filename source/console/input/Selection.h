// The selected text of the scrollback: where a selection began, the span it
// covers now, and its text. Which character lies under a window point
// depends on the glyphs' advances, so the display side answers that (a
// PointAt); the rest is the rows' own arithmetic. Internal to the library:
// the frame builder draws span().
#pragma once

#include "layout/TextRows.h"
#include "layout/TextSelection.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorlik {

// The place under window pixel (x, y), y from the top, as the rows were last
// drawn: `cell` the start of the character whose cell holds it, else the
// nearest character edge. False when no row of text shows.
using PointAt = std::function<bool(int x, int y, bool cell, TextPoint* point)>;

class Selection {
public:
    // `rows`, `scrollback` and `linesAdded` are the console's, and outlive it.
    Selection(TextRows* rows, const TextRows::Scrollback* scrollback,
              const std::uint64_t* linesAdded)
        : rows(rows), scrollback(scrollback), linesAdded(linesAdded) {}

    void setPointAt(PointAt pointAt) { this->pointAt = std::move(pointAt); }

    // A press: the word under the point, or an empty span there for a drag
    // to stretch. False, with nothing selected, when no text lies under it.
    bool begin(int x, int y, bool word);
    // A held button moved: the span runs from where it began to the point.
    bool stretchTo(int x, int y);
    void clear() { selected = false; }

    bool has() const { return selected && !selection.empty(); }
    const TextSpan* span() const { return has() ? &selection : nullptr; }
    std::string text() const; // its lines oldest first, joined by '\n'; "" when none

private:
    TextRows* rows;
    const TextRows::Scrollback* scrollback;
    const std::uint64_t* linesAdded;
    PointAt pointAt;       // null: no text can be hit
    bool selected = false; // `selection` holds text
    TextSpan selection;
    TextPoint anchor; // where the selection began
};

} // namespace vorlik
