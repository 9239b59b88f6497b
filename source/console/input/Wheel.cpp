#include "input/Wheel.h"

#include <algorithm>
#include <cmath>

namespace vorlik {

bool Wheel::turn(double notches, bool open, const std::function<void(int direction)>& notch) {
    if (!open) {
        sum = 0.0;
        return false;
    }
    // Past a hundred notches at once the text is at its end either way.
    sum = std::isnan(notches) ? 0.0 : std::clamp(sum + notches, -100.0, 100.0);
    for (; sum >= 1.0; sum -= 1.0)
        notch(+1);
    for (; sum <= -1.0; sum += 1.0)
        notch(-1);
    return true;
}

} // namespace vorlik
