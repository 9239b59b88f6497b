#include "input/Pointer.h"

#include <algorithm>
#include <cstdlib>

namespace vorlik {

namespace {

// Pointer arithmetic in a range no sum or difference of two points leaves.
int pointerPixels(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -Layout::kMaxPixels, Layout::kMaxPixels));
}

} // namespace

void Pointer::button(int x, int y, bool pressed, int modifiers, double now) {
    if (!pressed) {
        if (down && !selects && !moved)
            selection->clear(); // a plain click
        down = false;
        return;
    }
    if (*open)
        press(pointerPixels(x), pointerPixels(y), modifiers, now);
}

void Pointer::press(int x, int y, int modifiers, double now) {
    const bool twice = clicked && now - clickTime <= kDoubleClickSeconds &&
                       std::abs(x - clickX) <= kDoubleClickPixels &&
                       std::abs(y - clickY) <= kDoubleClickPixels;
    down = true;
    moved = false;
    lastY = y;
    selects = false;
    clicked = !twice; // a third press starts counting anew
    clickX = x;
    clickY = y;
    clickTime = now;
    if (!features->textSelection)
        return;
    // Which character a point falls on is known only from the wrapped rows.
    const auto begin = [&](bool word) {
        if (features->wrappedRows)
            selection->begin(x, y, word);
        else
            selection->clear();
    };
    if (twice) {
        begin(true);
        moved = true; // the word stays when the button comes up
    } else if (modifiers & KEYMOD_SHIFT) {
        begin(false);
        selects = true;
    }
}

void Pointer::move(int x, int y) {
    if (!down)
        return;
    x = pointerPixels(x);
    y = pointerPixels(y);
    if (selects) {
        if (selection->stretchTo(x, y))
            moved = true;
        return;
    }
    const int d = y - lastY;
    lastY = y;
    if (d > 1 || d < -1)
        moved = true;
    if (d > 1)
        scrolling->up(d);
    else if (d < -1)
        scrolling->down(-d);
}

} // namespace vorlik
