// The scene for a host that draws without GL: the triangle's corners in pixels.
#include "DemoScene.h"

#include <algorithm>
#include <cmath>

namespace vorlik {
namespace demo {

// The GL forms' perspective (80 degrees of view, 2 units into the screen):
// one unit is a quarter of the height over tan 40.
std::array<FlatCorner, 3> flatTriangle(int width, int height, float size) {
    const float unit = height / (4.0f * std::tan(40.0f * 3.14159265f / 180.0f)) * size;
    const float cx = width / 2.0f, cy = height / 2.0f;
    // The size scales green and blue too, up to full.
    const auto c = static_cast<unsigned char>(std::lround(std::clamp(size, 0.0f, 1.0f) * 255.0f));
    return {{
        {cx, cy - unit, 255, 0, 0},      // top: red
        {cx - unit, cy + unit, 0, c, 0}, // bottom left: green
        {cx + unit, cy + unit, 0, 0, c}, // bottom right: blue
    }};
}

} // namespace demo
} // namespace vorlik
