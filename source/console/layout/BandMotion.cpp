/*
 * Turns the console's two stopwatches into a frame's band height and cursor phase; asking also
 * moves them on, by ending the slide or restarting the blink.
 */
#include "layout/BandMotion.h"

namespace vorlik {

namespace {
const double kSlideSeconds = 0.75;
const double kBlinkPeriod = 4.0 / 3.0;
const double kBlinkShown = 2.0 / 3.0;
} // namespace

double slideHeight(Stopwatch& slideTimer, bool& sliding, int windowHeight, float overlay) {
    float f = static_cast<float>(windowHeight);
    double elapsed = slideTimer.elapsed();
    if (elapsed > kSlideSeconds)
        sliding = false;
    // The factor 4/3 makes 0.75 seconds the full height: at 0.375 seconds the band is at half.
    if (sliding)
        f = static_cast<float>(elapsed * 4.0 / 3.0 * f);
    // "console.overlay" may hold any float.
    return Layout::clampBand(static_cast<double>(overlay * f));
}

bool blinkOn(Stopwatch& blinkTimer) {
    double e = blinkTimer.elapsed();
    if (e > kBlinkPeriod) {
        blinkTimer.reset();
        return true;
    }
    return e <= kBlinkShown;
}

} // namespace vorlik
