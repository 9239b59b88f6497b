// Drawing at the extremes the fuzzers reached: empty and very narrow viewports,
// and text placed at the ends of the int range. No GL error, no undefined
// behaviour (the sanitizer build checks), nothing drawn where nothing fits.
// Below 8 pixels a row holds no character: the band is drawn, no line is.
#include "OffscreenGL.h"

#include <vorlik/Console.h>

#include <climits>

using namespace vorlik;
using namespace vorlik::test;

class DrawingExtremes : public GLTest {};

TEST_F(DrawingExtremes, RenderOnEmptyAndNarrowViewports) {
    struct Case {
        int width, height;
        bool drawsBand;
    };
    const Case cases[] = {{0, 600, false}, {800, 0, false}, {0, 0, false},
                          {7, 600, true},  {8, 600, true},  {800, 4, true}};
    FakeClock clock;
    new Console(nullptr, nullptr, 12, 0.75f);
    for (int i = 0; i < 30; ++i)
        gConsole->print("a line long enough to be cut into many pieces %d", i);
    clock.advance(1.0); // past the slide-in
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        glViewport(0, 0, 800, 600);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, c.width, c.height);
        gConsole->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(*gConsole->windowWidth, c.width);
        EXPECT_EQ(*gConsole->windowHeight, c.height);
        glViewport(0, 0, 800, 600);
        Pixels p;
        int x0, y0, x1, y1;
        EXPECT_EQ(p.bounds(Rgb{0, 0, 0}, 0, 0, kWidth, kHeight, &x0, &y0, &x1, &y1), c.drawsBand);
    }
    delete gConsole;
}

TEST_F(DrawingExtremes, TextAtTheEndsOfTheIntRange) {
    FakeClock clock;
    new Console(nullptr, nullptr, 12, 0.75f);
    ortho();
    const int positions[] = {INT_MIN, INT_MIN + 1, INT_MAX, -100000, 100000};
    for (int x : positions)
        for (int y : positions) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            printWindowPos(gConsole->font, x, y, "far away %s", "text");
            printWindowPos(gConsole->font, x, y, std::string("far away"));
            printRasterPos(gConsole->font, x, y, "far away %s", "text");
            printRasterPos(gConsole->font, x, y, std::string("far away"));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    Pixels p;
    int x0, y0, x1, y1;
    EXPECT_FALSE(p.bounds(Rgb{0, 0, 0}, 0, 0, kWidth, kHeight, &x0, &y0, &x1, &y1));
    delete gConsole;
}

// Any float typed into "console.overlay" and drags to the end of the int
// range: the band's pixel arithmetic stays defined and GL sees valid values.
TEST_F(DrawingExtremes, OverlayAndScrollAtTheirExtremes) {
    FakeClock clock;
    new Console(nullptr, nullptr, 12, 0.75f);
    struct Case {
        const char* overlay;
        bool covers; // the band covers the middle of the window
    };
    // A band taller than the window starts below it, and its box, one window
    // high, shows nothing; a negative one has no height at all.
    const Case cases[] = {{"3e38", false}, {"-3e38", false}, {"1e9", false}, {"-1e9", false},
                          {"10", false},   {"1", true},      {"0", false},   {"0.75", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        for (char key : "console.overlay = " + std::string(c.overlay))
            gConsole->processKey(key);
        gConsole->processKey('\r');
        ASSERT_EQ(gConsole->scrollback[0].flags & LINE_ERROR, 0) << gConsole->scrollback[0].text;
        gConsole->scrollUp(INT_MAX);
        gConsole->scrollUp(INT_MAX);
        EXPECT_GT(gConsole->scrollOffset, 0);
        clock.advance(1.0);
        glClear(GL_COLOR_BUFFER_BIT);
        gConsole->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(Pixels().lit(400, 300), c.covers);
        gConsole->scrollDown(INT_MAX);
        EXPECT_EQ(gConsole->scrollOffset, 0);
    }
    delete gConsole;
}
