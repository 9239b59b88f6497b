// The console's drawing operations, in the console library: a program that
// draws calls one of them, so linking it brings this file, and with it the
// display every console of the program is made with. The display itself is
// display/FrameDisplay.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "display/FrameDisplay.h"
#include "layout/Layout.h"

#include <algorithm>

namespace vorlik {

namespace {

// The mouse finds the rows where the last frame with text drew them.
int bandOf(const ConsoleFrame& frame) {
    return frame.textShown ? frame.textBox[3] + Layout::kTextBoxInset : -1;
}

} // namespace

void Console::buildFrame(const int viewport[4], ConsoleFrame* frame) {
    FrameInput in;
    frameInput(viewport, &in);
    if (!parts->display) { // made during static initialisation, before the display registered
        *frame = ConsoleFrame();
        std::copy(viewport, viewport + 4, frame->viewport);
        return;
    }
    parts->display->buildFrame(in, viewport, frame);
    parts->lastBand = bandOf(*frame);
}

void Console::render() {
    catchUpForFrame(); // lines other threads printed; the console's own variables
    DisplayPart* display = parts->display.get();
    if (!display || !display->canDraw(open))
        return;
    int viewport[4] = {0, 0, 0, 0};
    display->viewport(viewport);
    FrameInput in;
    frameInput(viewport, &in);
    parts->lastBand = bandOf(display->draw(in, viewport));
}

void Console::drawLines() {
    DisplayPart* display = parts->display.get();
    if (!display || !display->drawsLines())
        return;
    int viewport[4] = {0, 0, 0, 0};
    display->viewport(viewport);
    FrameInput in;
    frameInput(viewport, &in);
    parts->lastBand = bandOf(display->drawLines(in, viewport));
}

//-----------------------------------------------------------------------------
// The console library's display, for every console made from now on
//-----------------------------------------------------------------------------

namespace {

DisplayPart* makeFrameDisplay(Console& console, ConsoleRenderer kind, Renderer* renderer) {
    return new FrameDisplay(console, kind, renderer);
}

struct Registration {
    Registration() { setDisplayMaker(&makeFrameDisplay); }
} gRegistration;

} // namespace

} // namespace vorlik

// For a program that names none of the operations above and still draws (a
// host that only builds consoles and hands them on): the library's CMake
// target and pkg-config file ask the linker to keep this file (-u) by this name.
extern "C" {
extern const int vorlik_console_display;
const int vorlik_console_display = 1;
}
