// Executed lines in the frame: with the echo switch each one shows as "] LINE"
// in the command colour above its output, as the prompt showed it; without it
// nothing of the command is drawn. No GL: the frame alone, and the software
// renderer's pixels.
#include "TestSupport.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

struct Row {
    std::string text;
    const ConsoleColor* color;
};

// The scrollback rows of a frame, newest first, with the colour each is drawn in.
std::vector<Row> rowsOf(const ConsoleFrame& frame, const Console& c) {
    std::vector<Row> rows;
    for (std::size_t i = frame.promptTexts; i < frame.texts.size(); ++i) {
        const FrameText& t = frame.texts[i];
        const ConsoleColor* color = nullptr;
        for (const ConsoleColor* k :
             {&c.textColor, &c.commandColor, &c.functionColor, &c.errorColor})
            if (k->r == t.r && k->g == t.g && k->b == t.b)
                color = k;
        rows.push_back({std::string(t.text, t.length), color});
    }
    return rows;
}

class EchoFrameTest : public TempDirTest {
protected:
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    void type(const std::string& keys) {
        for (char k : keys)
            gConsole->processKey(k);
    }
    FakeClock clock;
    ConsoleFrame frame;
};

TEST_F(EchoFrameTest, EachExecutedLineIsDrawnInTheCommandColourBeforeItsOutput) {
    struct Case {
        bool extended;
        std::vector<std::string> texts; // newest first
        std::vector<int> colors;        // 0 text, 1 command, 3 error
    };
    const Case cases[] = {
        // Classic mode: the command stays hidden, and capitals are lowered.
        {false, {"Syntax Error: invalid function name ('help' for help)", "hello world"}, {3, 0}},
        {true,
         {"Hello World", "] echo Hello World",
          "Syntax Error: invalid function name ('help' for help)", "] NoSuch Name", "hello world",
          "] Echo hello world"},
         {0, 1, 3, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extended);
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        if (c.extended)
            gConsole->enableExtendedMode();
        clock.advance(1.5);
        if (c.extended)
            type("Echo hello world\r");
        else
            gConsole->print("hello world");
        type("NoSuch Name\r");
        if (c.extended)
            type("echo Hello World\r");
        gConsole->buildFrame(kDemo, &frame);
        const std::vector<Row> rows = rowsOf(frame, *gConsole);
        ASSERT_EQ(rows.size(), c.texts.size());
        const ConsoleColor* palette[] = {&gConsole->textColor, &gConsole->commandColor,
                                         &gConsole->functionColor, &gConsole->errorColor};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].text, c.texts[i]);
            EXPECT_EQ(rows[i].color, palette[c.colors[i]]);
        }
        delete gConsole;
    }
}

// The switch colours the echoes; a line a host adds with the echo's flag in
// classic mode is drawn as text, as every unknown flag was.
TEST_F(EchoFrameTest, TheEchoColourBelongsToTheSwitch) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    clock.advance(1.5);
    gConsole->addLine("] flagged", LINE_ECHO);
    gConsole->buildFrame(kDemo, &frame);
    ASSERT_EQ(rowsOf(frame, *gConsole).size(), 1u);
    EXPECT_EQ(rowsOf(frame, *gConsole)[0].color, &gConsole->textColor);
}

// The software renderer lights the echo's glyphs in the command colour (white)
// and the error line's in orange.
TEST_F(EchoFrameTest, TheEchoIsLitInTheCommandColour) {
    using Rgba = std::array<std::uint8_t, 4>;
    const int w = 640, h = 240; // the error line fits one row
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
    SoftwareRenderer layer;
    layer.setTarget(pixels.data(), w, h, w * 4, false, SoftwareRenderer::Mode::Layer);
    new Console(nullptr, nullptr, 12, 0.75f, &layer);
    gConsole->enableExtendedMode();
    clock.advance(1.5);
    type("NoSuch\r");
    const int viewport[4] = {0, 0, w, h};
    gConsole->buildFrame(viewport, &frame); // the same rows render() draws
    gConsole->render();
    const auto at = [&](int x, int y) {
        Rgba p;
        std::memcpy(p.data(), &pixels[(static_cast<std::size_t>(y) * w + x) * 4], 4);
        return p;
    };
    // The glyph boxes of a row: how many pixels in them are lit in `colour`, and in another.
    const auto lit = [&](const FrameText& t, const Rgba& colour, int* others) {
        int count = 0;
        *others = 0;
        for (std::size_t g = t.firstGlyph; g < t.firstGlyph + t.glyphCount; ++g) {
            const FrameGlyph& q = frame.glyphs[g];
            for (int y = q.y0; y < q.y1; ++y)
                for (int x = q.x0; x < q.x1; ++x) {
                    const Rgba p = at(x, y);
                    if (p[3] != 255)
                        continue; // the band or nothing
                    if (p == colour)
                        ++count;
                    else
                        ++*others;
                }
        }
        return count;
    };
    ASSERT_EQ(frame.texts.size(), frame.promptTexts + 2);
    const FrameText& error = frame.texts[frame.promptTexts];
    const FrameText& echo = frame.texts[frame.promptTexts + 1];
    ASSERT_EQ(std::string(echo.text, echo.length), "] NoSuch");
    int others = 0;
    EXPECT_GT(lit(echo, Rgba{255, 255, 255, 255}, &others), 20);
    EXPECT_EQ(others, 0);
    EXPECT_GT(lit(error, Rgba{255, 128, 64, 255}, &others), 20);
    EXPECT_EQ(others, 0);
    delete gConsole;
    gConsole = nullptr;
}

} // namespace
} // namespace test
} // namespace vorlik
