// Extended mode's colours drawn for real: a scrollback of colour escapes
// (valid, malformed, cut short) and severities, drawn by the fixed-function
// renderer (its fast text path and the font's display lists) against expected
// pixels, and by the shader renderer on GL 3.3 core and OpenGL ES 3.0 and the
// software renderer against the fixed-function renderer's framebuffer.
#include "ExpectedFrame.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include "renderers/GLRenderers.h"
#include "renderers/gl1/FastText.h"

#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

#if defined(_WIN32)
const ContextKind kShaderKinds[] = {ContextKind::Core}; // WGL gives no ES context
#else
const ContextKind kShaderKinds[] = {ContextKind::Core, ContextKind::ES};
#endif

Rgb rgb(int r, int g, int b) {
    return {r, g, b};
}

// The scrollback of every case, oldest first; the newest row's baseline is 174.
const struct {
    const char* text;
    int flags;
} kLines[] = {
    {"plain \x1b[31mred\x1b[0m plain", LINE_TEXT},
    {"\x1b[38;5;21mblue\x1b[38;2;10;200;30m green \x1b[39mown", LINE_TEXT},
    {"\x1b[1;33mbright\x1b[22m dim\x1b[39m own", LINE_ERROR},
    {"cut \x1b[38;5;300mnot\x1b[38;2;1;2m either", LINE_TEXT},
    {"\x1b[2Kgone\x1b[?25l and \x1b[3", LINE_TEXT},
    {"a warning \x1b[96mcyan", LINE_TEXT | LINE_WARNING},
    {"lone \x1b"
     "Z esc\x1b",
     LINE_TEXT},
};

// Sixteen colours of its own, one a letter: with the others on the screen,
// more than the shader renderer's text image holds.
std::string rainbow() {
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += "\x1b[38;2;" + std::to_string(i * 16) + ";" + std::to_string(255 - i * 16) + ";128m" +
             static_cast<char>('A' + i);
    return s;
}

void addLines(Console* c, bool manyColours = false) {
    if (manyColours)
        c->addLine(rainbow().c_str(), LINE_TEXT);
    for (const auto& line : kLines)
        c->addLine(line.text, line.flags);
}

class StyledPixelsTest : public ConsoleGLTest {
protected:
    void SetUp() override {
        ConsoleGLTest::SetUp();
        clock.advance(1.5);
    }
    // The demo's figures: band from 150, text box 151..593, prompt glyphs from (4, 156).
    ExpectedFrame demoFrame() const {
        ExpectedFrame f;
        f.band = {1, 150, 799, 599};
        f.textBox = {1, 151, 801, 593};
        f.texts.push_back({4, 156, "] _", rgbOf(gConsole->commandColor)});
        return f;
    }
    int advance() const { return static_cast<int>(gConsole->font->images->glyph[0].xmove); }
    // A row of runs from the left edge at this baseline: each run after the
    // glyphs before it.
    void row(ExpectedFrame* f, int baseline, const std::vector<std::pair<std::string, Rgb>>& runs) {
        int x = 5;
        for (const auto& run : runs) {
            f->texts.push_back({x, baseline, run.first, run.second});
            x += advance() * static_cast<int>(run.first.size());
        }
    }
};

TEST_F(StyledPixelsTest, EscapesDrawTheirColoursInExtendedMode) {
    ASSERT_NE(gConsole->font->images, nullptr);
    gConsole->enableExtendedMode();
    clock.advance(1.5);
    addLines(gConsole);
    const Rgb yellow = rgbOf(gConsole->textColor);
    const Rgb orange = rgbOf(gConsole->errorColor);
    const Rgb amber = rgbOf(gConsole->warningColor);
    ExpectedFrame f = demoFrame();
    row(&f, 174, {{"lone Z esc", yellow}});
    row(&f, 191, {{"a warning ", amber}, {"cyan", rgb(0, 255, 255)}});
    row(&f, 208, {{"gone and [3", yellow}});
    row(&f, 225, {{"cut not either", yellow}});
    row(&f, 242, {{"bright", rgb(255, 255, 0)}, {" dim", rgb(205, 205, 0)}, {" own", orange}});
    row(&f, 259, {{"blue", rgb(0, 0, 255)}, {" green ", rgb(10, 200, 30)}, {"own", yellow}});
    row(&f, 276, {{"plain ", yellow}, {"red", rgb(205, 0, 0)}, {" plain", yellow}});
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast text path" : "display lists");
        fasttext::setEnabled(fast);
        renderAndExpect(gConsole, f);
        clock.advance(1.5); // the cursor shows again
    }
    fasttext::setEnabled(true);
}

TEST_F(StyledPixelsTest, SixteenColoursOfTheirOwnInOneRow) {
    gConsole->enableExtendedMode();
    clock.advance(1.5);
    gConsole->addLine(rainbow().c_str(), LINE_TEXT);
    ExpectedFrame f = demoFrame();
    std::vector<std::pair<std::string, Rgb>> runs;
    for (int i = 0; i < 16; ++i)
        runs.push_back(
            {std::string(1, static_cast<char>('A' + i)), rgb(i * 16, 255 - i * 16, 128)});
    row(&f, 174, runs);
    renderAndExpect(gConsole, f);
}

// Classic mode draws the bytes as ever: an ESC draws nothing and moves
// nothing, what follows it shows, and a warning is ordinary text.
TEST_F(StyledPixelsTest, ClassicModeDrawsTheEscapesBytes) {
    addLines(gConsole);
    const Rgb yellow = rgbOf(gConsole->textColor);
    const Rgb orange = rgbOf(gConsole->errorColor);
    ExpectedFrame f = demoFrame();
    int baseline = 174;
    for (int i = static_cast<int>(sizeof kLines / sizeof kLines[0]) - 1; i >= 0; --i) {
        std::string shown;
        for (const char* p = kLines[i].text; *p; ++p)
            if (*p != '\x1b')
                shown += *p;
        f.texts.push_back({5, baseline, shown, kLines[i].flags & LINE_ERROR ? orange : yellow});
        baseline += 17;
    }
    renderAndExpect(gConsole, f);
}

struct Drawn {
    std::vector<std::uint8_t> pixels;
    GLenum error;
};

// A console of `choice` on the `kind` context with the lines, in extended
// mode, scrolled by `scroll`, drawn once over the scene colour.
Drawn draw(ContextKind kind, ConsoleRenderer choice, int scroll, bool manyColours,
           FakeClock& clock) {
    EXPECT_TRUE(makeOffscreenContextCurrent(kind));
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    clock.set(1000.0);
    new Console(nullptr, nullptr, 12, 0.75f, choice);
    EXPECT_EQ(gConsole->rendererKind(), choice);
    gConsole->enableExtendedMode();
    addLines(gConsole, manyColours);
    gConsole->scrollOffset = scroll;
    clock.advance(1.5);
    clearToScene();
    gConsole->render();
    Drawn d;
    d.error = glGetError();
    d.pixels = Pixels().data();
    delete gConsole;
    return d;
}

std::vector<std::uint8_t> drawSoftware(int scroll, bool manyColours, FakeClock& clock,
                                       std::vector<std::uint8_t> scene) {
    clock.set(1000.0);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->enableExtendedMode();
    addLines(gConsole, manyColours);
    gConsole->scrollOffset = scroll;
    clock.advance(1.5);
    ConsoleFrame frame;
    const int viewport[4] = {0, 0, kWidth, kHeight};
    gConsole->buildFrame(viewport, &frame);
    SoftwareRenderer software;
    software.setTarget(scene.data(), kWidth, kHeight, kWidth * 4, false);
    software.draw(frame);
    delete gConsole;
    return scene;
}

std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size())
        return a.size() + b.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 3) != 0; // a framebuffer may keep no alpha
    return n;
}

std::size_t pixelsOf(const std::vector<std::uint8_t>& p, int r, int g, int b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < p.size(); i += 4)
        n += p[i] == r && p[i + 1] == g && p[i + 2] == b;
    return n;
}

class StyledRenderersTest : public TempDirTest {
protected:
    void TearDown() override {
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        renderers::setShaderTextImage(true);
        TempDirTest::TearDown();
    }
    FakeClock clock;
};

// The shader renderer through its text image and as glyph quads; past the
// colours the text image holds it draws glyph quads either way.
TEST_F(StyledRenderersTest, ShaderAndSoftwareDrawTheFixedFunctionPixels) {
    const struct {
        const char* name;
        int scroll;
        bool manyColours;
    } cases[] = {
        {"the lines", 0, false}, {"scrolled", 20, false}, {"sixteen colours more", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn reference = draw(ContextKind::Compatibility, ConsoleRenderer::FixedFunction,
                                     c.scroll, c.manyColours, clock);
        EXPECT_EQ(reference.error, static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_GT(pixelsOf(reference.pixels, 205, 0, 0), 0u) << "the red run shows";
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        clearToScene();
        EXPECT_EQ(differing(reference.pixels,
                            drawSoftware(c.scroll, c.manyColours, clock, Pixels().data())),
                  0u)
            << "software renderer";
        for (ContextKind kind : kShaderKinds)
            for (bool image : {true, false}) {
                SCOPED_TRACE(testing::Message() << nameOf(kind) << (image ? ", text image" : ""));
                renderers::setShaderTextImage(image);
                const Drawn drawn =
                    draw(kind, ConsoleRenderer::Shader, c.scroll, c.manyColours, clock);
                EXPECT_EQ(drawn.error, static_cast<GLenum>(GL_NO_ERROR));
                EXPECT_EQ(differing(reference.pixels, drawn.pixels), 0u);
            }
    }
}

} // namespace
} // namespace test
} // namespace vorlik
