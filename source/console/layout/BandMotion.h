// The band's slide-in and the cursor's blink, read off the console's two
// stopwatches. Internal to the library: Console::height and Console::cursorOn
// are their facade.
#pragma once

#include <vorlik/Display.h>

#include "layout/FrameInput.h"
#include "layout/Layout.h"

namespace vorlik {

// The band's height in pixels: `overlay` of the window, growing over the
// first three quarters of a second after a toggle. Ends `sliding` once that
// time has passed.
double slideHeight(Stopwatch& slideTimer, bool& sliding, int windowHeight, float overlay);

// The blink's phase: on for the first two thirds of a second of each period
// of four thirds; the stopwatch starts again at each period's end.
bool blinkOn(Stopwatch& blinkTimer);

// What a frame of this viewport asks of the slide-in and the blink, asked now.
template <typename Height, typename Blink>
BandTimes askBandTimes(bool drawn, Height height, Blink blink) {
    BandTimes t;
    if (!drawn)
        return t;
    t.box = height();
    t.text = height();
    if (static_cast<int>(t.text) < Layout::kTextBoxInset)
        return t; // no text until the band grows: neither is asked again
    t.textBox = height();
    t.cursorOn = blink();
    return t;
}

} // namespace vorlik
