// The pointer's left button over the open console: a plain drag scrolls
// (down shows older text; steps of one pixel are jitter), a plain click with
// no move clears the selection, Shift with a drag selects from the press to
// the pointer, and a second press within half a second and 4 pixels of the
// first selects the word under it. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include "input/Scrolling.h"
#include "input/Selection.h"

namespace vorlik {

class Pointer {
public:
    static constexpr double kDoubleClickSeconds = 0.5;
    static const int kDoubleClickPixels = 4;

    // All are the console's, and outlive the pointer.
    Pointer(const bool* open, const ConsoleFeatures* features, Scrolling* scrolling,
            Selection* selection)
        : open(open), features(features), scrolling(scrolling), selection(selection) {}

    // The button went down (pressed) or up, at window pixel (x, y) from the
    // top left; `now` is the stopwatch's moment, for the double click.
    void button(int x, int y, bool pressed, int modifiers, double now);
    void move(int x, int y); // only a held button does anything
    bool held() const { return down; }
    bool selecting() const { return selects; }

private:
    void press(int x, int y, int modifiers, double now);

    const bool* open;
    const ConsoleFeatures* features; // textSelection, wrappedRows
    Scrolling* scrolling;
    Selection* selection;

    bool down = false;    // held
    bool selects = false; // this press selects (Shift), else it scrolls
    bool moved = false;   // the pointer moved since the press
    int lastY = 0;        // the pointer at the last event, for the drag
    bool clicked = false; // an earlier press, for the double click
    int clickX = 0, clickY = 0;
    double clickTime = 0.0; // that press's moment
};

} // namespace vorlik
