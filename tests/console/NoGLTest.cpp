// A console with no GL at all: this program has every GL, EGL and GLX entry
// point the library calls replaced by one that aborts (cmake/GLTraps.cmake),
// and never makes a context or opens a display. With ConsoleRenderer::Headless, or
// a renderer of the host's own, the console types, runs, completes, saves and
// builds frames, and the software renderer draws them.
#include "TestSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

class NoGL : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        unsetenv("DISPLAY"); // nothing here may need one
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    void type(const std::string& text) {
        for (char c : text)
            gConsole->processKey(c);
    }
    FakeClock clock;
};

TEST_F(NoGL, TypesRunsCompletesAndSaves) {
    CVar speed("nogl.speed", 1.0f);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    EXPECT_EQ(gConsole->rendererKind(), ConsoleRenderer::Headless);
    clock.advance(1.5);
    type("nogl.speed = 0.5\r");
    EXPECT_EQ(gConsole->scrollback.front().text, "nogl.speed: 0.500000");
    type("nogl.sp\t");
    EXPECT_EQ(gConsole->commandLine, "nogl.speed");
    gConsole->processKey('\r');
    EXPECT_EQ(gConsole->scrollback.front().text, "nogl.speed: 0.500000");
    gConsole->historyBack();
    EXPECT_EQ(gConsole->commandLine, "nogl.speed");
    gConsole->render(); // nothing to draw with
    gConsole->enableExtendedMode();
    gConsole->commandLine = "echo fine; echo \"two words\"";
    gConsole->processKey('\r');
    EXPECT_EQ(gConsole->scrollback[0].text, "two words");
    EXPECT_EQ(gConsole->scrollback[1].text, "fine");
    delete gConsole;
    EXPECT_NE(readFile("cvar.ini").find("nogl.speed 0.500000"), std::string::npos)
        << readFile("cvar.ini");
}

TEST_F(NoGL, BuildsFramesWithGlyphsAndFollowsTheFontSize) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    clock.advance(1.5);
    gConsole->addLine("newest", LINE_TEXT);
    ConsoleFrame frame;
    gConsole->buildFrame(kDemo, &frame);
    ASSERT_TRUE(frame.drawn);
    ASSERT_TRUE(frame.textShown);
    ASSERT_EQ(frame.atlas, &gConsole->atlas());
    ASSERT_GT(frame.atlas->width, 0) << "the font gave no images without GL";
    // The prompt row, then "newest": one glyph a character.
    ASSERT_EQ(frame.texts.size(), 2u);
    ASSERT_EQ(frame.texts[1].glyphCount, 6u);
    const FrameGlyph& t = frame.glyphs[frame.texts[1].firstGlyph + 2]; // the 'w'
    EXPECT_EQ(t.y0, 174) << "on the newest line's baseline";
    const std::uint64_t generation = frame.atlas->generation;
    const int width12 = t.x1 - t.x0;

    gConsole->setFontSize(24);
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_NE(gConsole->atlas().generation, generation);
    ASSERT_EQ(frame.texts.size(), 2u);
    ASSERT_EQ(frame.texts[1].glyphCount, 6u);
    const FrameGlyph& w = frame.glyphs[frame.texts[1].firstGlyph + 2];
    EXPECT_GT(w.x1 - w.x0, width12);
}

TEST_F(NoGL, TheSoftwareRendererDrawsAsTheHostsRenderer) {
    std::vector<std::uint8_t> pixels(800 * 600 * 4, 0);
    SoftwareRenderer renderer;
    renderer.setTarget(pixels.data(), 800, 600, 800 * 4, false);
    new Console(nullptr, nullptr, 12, 0.75f, &renderer);
    EXPECT_EQ(gConsole->rendererKind(), ConsoleRenderer::Host);
    EXPECT_EQ(*gConsole->windowWidth, 800) << "the size cells start at the renderer's viewport";
    clock.advance(1.5);
    gConsole->addLine("a line of text", LINE_TEXT);
    gConsole->render();
    const auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * 800 + x) * 4]; };
    // The band from y = 150 up, over black: 0.8, 0.2, 0.3 at alpha 0.75.
    EXPECT_EQ(at(400, 300)[0], 153);
    EXPECT_EQ(at(400, 300)[1], 38);
    EXPECT_EQ(at(400, 100)[0], 0) << "below the band";
    int yellow = 0;
    for (int y = 160; y < 190; ++y)
        for (int x = 0; x < 200; ++x)
            yellow += at(x, y)[0] == 255 && at(x, y)[1] == 255 && at(x, y)[2] == 64;
    EXPECT_GT(yellow, 20) << "the newest line's glyphs";
}

} // namespace
} // namespace test
} // namespace vorlik
