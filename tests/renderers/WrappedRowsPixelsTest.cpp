// Extended mode's rows drawn by the fixed-function renderer against expected
// pixels: words wrapped at 800 and 400 pixels with a line that fits a row
// exactly, the marker's own row with the prompt in view, and a selection drawn
// inverted, pixel for pixel as the software renderer draws it.
#include "ExpectedFrame.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

class WrappedRowsPixels : public ConsoleGLTest {
protected:
    void SetUp() override {
        ConsoleGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gConsole->enableExtendedMode();
        gConsole->scrollback.clear();
        clock.advance(1.5); // settled, and the next frame shows the cursor
    }
    // The demo's figures at this width: band from 150, text box 151..593.
    ExpectedFrame frameOf(int width) const {
        ExpectedFrame f;
        f.band = {1, 150, width - 1, 599};
        f.textBox = {1, 151, width + 1, 593};
        f.texts.push_back({4, 156, "] _", rgbOf(gConsole->commandColor)});
        return f;
    }
    Rgb yellow() const { return rgbOf(gConsole->textColor); }
};

TEST_F(WrappedRowsPixels, WordsWrapAtBothWidthsAndAnExactFitTakesOneRow) {
    const std::string exact(110, 'x'); // one row at 800 pixels, two at 400
    const std::string words = "exec test.cfg and then some more words to fill the row up; "
                              "exec test.cfg again";
    gConsole->addLine(words.c_str(), LINE_TEXT);
    gConsole->addLine(exact.c_str(), LINE_TEXT);
    gConsole->addLine("newest", LINE_TEXT);
    const struct {
        int width;
        std::vector<std::string> rows; // bottom up
    } cases[] = {
        {800, {"newest", exact, words}},
        {400,
         {"newest", std::string(55, 'x'), std::string(55, 'x'), "up; exec test.cfg again",
          "exec test.cfg and then some more words to fill the row"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        glViewport(0, 0, c.width, kHeight);
        ExpectedFrame f = frameOf(c.width);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            f.texts.push_back({5, 174 + 17 * static_cast<int>(i), c.rows[i], yellow()});
        renderAndExpect(gConsole, f);
        clock.advance(1.5);
    }
}

TEST_F(WrappedRowsPixels, TheMarkerTakesItsOwnRowAndThePromptStays) {
    for (int i = 0; i < 60; ++i)
        gConsole->addLine(("line " + std::to_string(i)).c_str(), LINE_TEXT);
    gConsole->processKey(ConsoleKey::WheelUp, 0); // three rows back
    ExpectedFrame f = frameOf(kWidth);
    std::string carets;
    for (int i = 0; i < 110; ++i)
        carets += i % 4 == 0 ? '^' : ' ';
    f.texts.push_back({5, 174, carets, rgbOf(gConsole->commandColor)});
    // From the row over the marker up to the band's top row: "line 55" to "line 32".
    for (int n = 0; n < 24; ++n)
        f.texts.push_back({5, 191 + 17 * n, "line " + std::to_string(55 - n), yellow()});
    renderAndExpect(gConsole, f);
}

TEST_F(WrappedRowsPixels, ASelectionIsDrawnInvertedAsTheSoftwareRendererDrawsIt) {
    gConsole->addLine("first line of text", LINE_TEXT);
    gConsole->addLine("console.blend: 0.750000", LINE_ERROR);
    gConsole->addLine("the newest line", LINE_TEXT);
    const int viewport[4] = {0, 0, kWidth, kHeight};
    const auto draw = [&] {
        clearToScene();
        gConsole->render();
        return Pixels();
    };
    const Pixels plain = draw();
    // Shift-drag from "line" in the top row to "blend" in the next: window y
    // from the top, at the middle of each row.
    const int advance = static_cast<int>(gConsole->atlas().glyphs['a' - 32].xmove);
    gConsole->pointerButton(0, true, 5 + 6 * advance, kHeight - 1 - (157 + 3 * 17 + 3),
                            KEYMOD_SHIFT);
    gConsole->pointerMove(5 + 13 * advance, kHeight - 1 - (157 + 2 * 17 + 3));
    gConsole->pointerButton(0, false, 5 + 13 * advance, kHeight - 1 - (157 + 2 * 17 + 3),
                            KEYMOD_SHIFT);
    ASSERT_EQ(gConsole->selectionText(), "line of text\nconsole.blend");
    const Pixels selected = draw();

    ConsoleFrame frame;
    gConsole->buildFrame(viewport, &frame);
    ASSERT_EQ(frame.rects.size(), 2u);
    const Rgb band = rgbOf({0.8f, 0.2f, 0.3f, 1.0f});
    const Rgb fills[2] = {rgbOf(gConsole->errorColor), yellow()}; // bottom up
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const FrameRect& r = frame.rects[i];
        int inFill = 0, inBand = 0, other = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const Rgb c = selected.at(x, y);
                inFill += nearRgb(c, fills[i]);
                inBand += nearRgb(c, band);
                other += !nearRgb(c, fills[i]) && !nearRgb(c, band);
            }
        EXPECT_EQ(other, 0) << "only the line's colour and the glyphs in the band's";
        EXPECT_GT(inBand, 20) << "the characters show";
        EXPECT_GT(inFill, inBand);
    }
    // Outside the fills nothing changed.
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool inRect = false;
            for (const FrameRect& r : frame.rects)
                inRect = inRect || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
            changed += !inRect && selected.at(x, y) != plain.at(x, y);
        }
    EXPECT_EQ(changed, 0);

    // The software renderer, over the same scene, gives the same pixels.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const Rgb scene = sceneRgb();
        pixels[i] = static_cast<std::uint8_t>(scene.r);
        pixels[i + 1] = static_cast<std::uint8_t>(scene.g);
        pixels[i + 2] = static_cast<std::uint8_t>(scene.b);
        pixels[i + 3] = 255;
    }
    SoftwareRenderer software;
    software.setTarget(pixels.data(), kWidth, kHeight, kWidth * 4, false);
    software.draw(frame);
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            const Rgb s{p[0], p[1], p[2]};
            if (s != selected.at(x, y) && ++differ <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): software " << s << ", GL "
                              << selected.at(x, y);
        }
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace test
} // namespace vorlik
