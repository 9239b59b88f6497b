/*
 * Draws one line of console text under a fake clock, reads the framebuffer back and expects more
 * than ten yellow pixels near the left edge. The printed bounds and band pixel are for diagnosis
 * only.
 */
#include "OffscreenGL.h"

#include <vorlik/Console.h>

using namespace vorlik;
using namespace vorlik::test;

class Smoke : public GLTest {};

TEST_F(Smoke, ConsoleDrawsText) {
    FakeClock clock;
    new Console(nullptr, nullptr, 12, 0.75f);
    gConsole->print("Hello");
    clock.advance(1.0);
    gConsole->render();
    Pixels p;
    int x0, y0, x1, y1;
    ASSERT_TRUE(p.bounds(Rgb{0, 0, 0}, 0, 0, 800, 600, &x0, &y0, &x1, &y1));
    std::printf("bounds %d %d %d %d\n", x0, y0, x1, y1);
    std::printf("band pixel %d %d %d\n", p.at(400, 300).r, p.at(400, 300).g, p.at(400, 300).b);
    int yellow = 0;
    // Rows count upwards from the bottom of the framebuffer, as in Pixels.
    for (int y = 170; y < 190; ++y)
        for (int x = 0; x < 100; ++x)
            if (p.at(x, y).r > 200 && p.at(x, y).g > 200 && p.at(x,y).b < 150) {
                ++yellow;
                if (yellow < 3) std::printf("yellow at %d %d\n", x, y);
            }
    EXPECT_GT(yellow, 10);
    delete gConsole;
}
