// Find in the scrollback, drawn: the matches marked where they stand by the
// fixed-function renderer and, from the same frame, pixel for pixel by the
// software renderer; the next and previous match across wrapped rows, kept
// in view; a line the filter hides offers no match; Escape closes the row.
#include "ExpectedFrame.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const Rgb kFound = rgbOf({0.35f, 0.3f, 0.0f, 1.0f});
const Rgb kCurrent = rgbOf({0.8f, 0.45f, 0.0f, 1.0f});

class FindPixels : public ConsoleGLTest {
protected:
    void SetUp() override {
        ConsoleGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gConsole->enableExtendedMode();
        gConsole->scrollback.clear();
        clock.advance(1.5);
    }
    void TearDown() override {
        if (TrieNode* leaf = gCVarTrie.findLeaf("console.filter"))
            cvarSetFromText(leaf->cvar, "");
        ConsoleGLTest::TearDown();
    }
    void find(const std::string& text) {
        ASSERT_TRUE(gConsole->keyEvent(ConsoleKey('f'), KEYMOD_CTRL));
        gConsole->textEvent(static_cast<unsigned>('f')); // the key's own text is dropped
        gConsole->textEvent(text);
    }
    ConsoleFrame frameAt(int width) {
        const int viewport[4] = {0, 0, width, kHeight};
        ConsoleFrame frame;
        gConsole->buildFrame(viewport, &frame);
        return frame;
    }
    // The current match's fill: its left edge and its row's bottom; (-1, -1) for none.
    std::pair<int, int> current(int width) {
        for (const FrameRect& r : frameAt(width).rects)
            if (rgbOf({r.r, r.g, r.b, 1.0f}) == kCurrent)
                return {r.x0, r.y0};
        return {-1, -1};
    }
};

TEST_F(FindPixels, MatchesAreMarkedInPlaceAsTheSoftwareRendererDrawsThem) {
    gConsole->addLine("alpha beta", LINE_TEXT);
    gConsole->addLine("gamma beta delta", LINE_TEXT);
    gConsole->addLine("the newest line", LINE_TEXT);
    find("BETA");
    clearToScene();
    gConsole->render();
    const Pixels drawn;
    const ConsoleFrame frame = frameAt(kWidth);
    ASSERT_EQ(frame.rects.size(), 2u);
    const int advance = static_cast<int>(gConsole->atlas().glyphs['a' - 32].xmove);
    const struct {
        int x0, width;
        Rgb fill;
    } marks[] = {{5 + 6 * advance, 4 * advance, kCurrent}, // the newest match first
                 {5 + 6 * advance, 4 * advance, kFound}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const FrameRect& r = frame.rects[i];
        EXPECT_EQ(r.x0, marks[i].x0);
        EXPECT_EQ(r.x1 - r.x0, marks[i].width);
        int inFill = 0, inText = 0, other = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const Rgb c = drawn.at(x, y);
                inFill += nearRgb(c, marks[i].fill);
                inText += nearRgb(c, rgbOf(gConsole->textColor));
                other += !nearRgb(c, marks[i].fill) && !nearRgb(c, rgbOf(gConsole->textColor));
            }
        EXPECT_GT(inText, 20) << "the characters show over the mark in their own colour";
        EXPECT_GT(inFill, inText);
        EXPECT_LT(other, inText) << "only the edges of glyphs blend";
    }
    EXPECT_LT(frame.rects[0].y0, frame.rects[1].y0) << "the newer line is lower";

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
            if (s != drawn.at(x, y) && ++differ <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): software " << s << ", GL "
                              << drawn.at(x, y);
        }
    EXPECT_EQ(differ, 0);
}

// At 400 pixels the long line takes two rows, a match in each; a hundred
// lines between the matches put every one out of view until it is shown.
TEST_F(FindPixels, NextAndPreviousWalkTheMatchesAcrossWrappedRows) {
    const int width = 400;
    glViewport(0, 0, width, kHeight);
    gConsole->addLine("the needle in the first row of a line long enough to take a second "
                      "row, and a needle in that row",
                      LINE_TEXT);
    for (int i = 0; i < 100; ++i)
        gConsole->addLine(("filler " + std::to_string(i)).c_str(), LINE_TEXT);
    gConsole->addLine("one more needle", LINE_TEXT);
    for (int i = 0; i < 100; ++i)
        gConsole->addLine(("filler " + std::to_string(i)).c_str(), LINE_TEXT);
    find("needle");
    const std::pair<int, int> newest = current(width);
    ASSERT_NE(newest.first, -1) << "typing shows the newest match";
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::Enter, 0));
    const std::pair<int, int> second = current(width);
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::F3, 0));
    const std::pair<int, int> first = current(width);
    ASSERT_NE(second.first, -1);
    ASSERT_NE(first.first, -1);
    // The two of the long line: one row apart, in view, the first row's above.
    EXPECT_EQ(first.second - second.second, 17);
    EXPECT_LT(first.first, second.first);
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::Enter, 0)); // none older: it stays
    EXPECT_EQ(current(width), first);
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::Enter, KEYMOD_SHIFT));
    EXPECT_EQ(current(width), second);
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::F3, KEYMOD_SHIFT));
    EXPECT_EQ(current(width), newest);
    EXPECT_EQ(gConsole->scrollOffset > 0, true) << "the newest match is a hundred lines up";
}

TEST_F(FindPixels, ALineTheFilterHidesOffersNoMatch) {
    gConsole->addLine("needle kept", LINE_TEXT);
    gConsole->addLine("needle hidden", LINE_TEXT);
    gConsole->addLine("the newest line", LINE_TEXT);
    TrieNode* filter = gCVarTrie.findLeaf("console.filter");
    ASSERT_NE(filter, nullptr);
    cvarSetFromText(filter->cvar, "kept");
    find("needle");
    const ConsoleFrame frame = frameAt(kWidth);
    ASSERT_EQ(frame.rects.size(), 1u);
    const std::pair<int, int> kept = current(kWidth);
    EXPECT_EQ(kept.second, frame.rects[0].y0);
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::Enter, 0));
    ASSERT_TRUE(gConsole->keyEvent(ConsoleKey::Enter, KEYMOD_SHIFT));
    EXPECT_EQ(current(kWidth), kept) << "the hidden line is never a match";
}

TEST_F(FindPixels, EscapeClosesTheFindRowAndIsTheHostsAgainAfter) {
    gConsole->addLine("a needle", LINE_TEXT);
    gConsole->commandLine = "typed";
    find("needle");
    EXPECT_EQ(frameAt(kWidth).rects.size(), 1u);
    // The find row stands in the prompt's row, for every backend that shows it.
    EXPECT_EQ(gConsole->promptText(), "find: needle");
    EXPECT_EQ(gConsole->promptCursorColumn(), 12u);
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey::Escape, 0));
    EXPECT_EQ(gConsole->promptText(), "] typed");
    EXPECT_TRUE(frameAt(kWidth).rects.empty());
    EXPECT_EQ(gConsole->commandLine, "typed") << "the find row edits no command line";
    EXPECT_FALSE(gConsole->keyEvent(ConsoleKey::Escape, 0));
}

} // namespace
} // namespace test
} // namespace vorlik
