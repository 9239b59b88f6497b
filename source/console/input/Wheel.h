// The wheel: a touchpad sends fractions of a notch, the console scrolls by
// whole ones, so the fractions add up here until they make one. Internal to
// the library.
#pragma once

#include <functional>

namespace vorlik {

class Wheel {
public:
    // Turns by `notches` (positive: older text) while open, calling `notch`
    // once for each whole notch with +1 or -1; closed, the sum so far is
    // forgotten. True when taken (open).
    bool turn(double notches, bool open, const std::function<void(int direction)>& notch);

private:
    double sum = 0.0; // the part of a notch not yet scrolled
};

} // namespace vorlik
