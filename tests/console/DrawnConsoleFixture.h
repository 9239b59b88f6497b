// A console drawn on the offscreen context, for the console-core tests that
// read its pixels or need frames drawn; the helpers are those of ConsoleFixture.h.
#pragma once

#include "ConsoleFixture.h"
#include "OffscreenGL.h"

namespace vorlik {
namespace test {

// A console built as the demo builds it (the renderer chosen for the context,
// its size read from the viewport), in a fresh working directory.
class DrawnConsoleTest : public ConsoleFixture<GLTest> {
protected:
    Console* newConsole() override {
        Console* made = new Console(nullptr, nullptr, 12, 0.75f);
        demo::registerFunctions(); // "add", as the demo registers it
        return made;
    }
};

} // namespace test
} // namespace vorlik
