// The console's drawing: the band's height with its slide-in, the cursor's
// blink, and render(), which hands the frame to the renderer chosen at
// construction (renderers/). The frame itself is laid out in ConsoleFrame.cpp.
#include <vorlik/Console.h>

#include "GL.h"
#include "renderers/Renderer.h"

#include <algorithm>
#include <cmath>

namespace vorlik {

namespace {

const double kSlideSeconds = 0.75;
const double kBlinkPeriod = 4.0 / 3.0;
const double kBlinkShown = 2.0 / 3.0;
const double kMaxBand = 1 << 28; // pixels; the band's height never goes beyond

} // namespace

double Console::height() {
    float f = static_cast<float>(*windowHeight);
    double elapsed = slideTimer.elapsed();
    if (elapsed > kSlideSeconds)
        sliding = false;
    if (sliding)
        f = static_cast<float>(elapsed * 4.0 / 3.0 * f);
    // "console.overlay" may hold any float: keep the band within a range whose
    // pixel arithmetic fits an int, far past any window.
    const double band = static_cast<double>(overlay.getFloat() * f);
    return std::isnan(band) ? 0.0 : std::clamp(band, -kMaxBand, kMaxBand);
}

bool Console::cursorOn() {
    double e = blinkTimer.elapsed();
    if (e > kBlinkPeriod) {
        blinkTimer.reset();
        return true;
    }
    return e <= kBlinkShown;
}

void Console::render() {
    if (!open || !renderer)
        return;
    renderer->render(*this, frame);
}

ConsoleRenderer Console::rendererKind() const {
    return renderer ? renderer->kind() : ConsoleRenderer::Automatic;
}

void Console::drawLines() {
    if (!renderer || renderer->kind() != ConsoleRenderer::FixedFunction)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    buildFrame(viewport, &frame);
    renderers::drawFixedFunctionText(font, frame);
}

} // namespace vorlik
