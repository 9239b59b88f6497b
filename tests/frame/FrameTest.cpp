// The frame the console lays out, with no GL context current: the console
// then has no renderer and draws nothing, yet computes every frame.
#include "TestSupport.h"

#include <vorlik/Console.h>

#include "ConsoleParts.h"

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

class FrameTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        testing::internal::CaptureStderr(); // the console says it has no renderer
        new Console(nullptr, nullptr, 12, 0.75f);
        noRenderer = testing::internal::GetCapturedStderr();
        clock.advance(1.5);
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    std::string text(std::size_t i) const {
        return std::string(frame.texts.at(i).text, frame.texts.at(i).length);
    }
    FakeClock clock;
    ConsoleFrame frame;
    std::string noRenderer;
};

TEST_F(FrameTest, DemoFigures) {
    EXPECT_NE(noRenderer.find("can run neither"), std::string::npos) << noRenderer;
    gConsole->addLine("older", LINE_ERROR);
    gConsole->addLine("newest", LINE_TEXT);
    gConsole->commandLine = "typed";
    gConsole->buildFrame(kDemo, &frame);
    ASSERT_TRUE(frame.drawn);
    EXPECT_EQ(*gConsole->windowWidth, 800);
    EXPECT_EQ(std::vector<int>(frame.bandBox, frame.bandBox + 4),
              (std::vector<int>{1, 150, 800, 600}));
    EXPECT_EQ(std::vector<float>(frame.bandQuad, frame.bandQuad + 4),
              (std::vector<float>{0, 0, 799, 599}));
    EXPECT_FLOAT_EQ(frame.bandColor[3], 0.75f);
    ASSERT_TRUE(frame.textShown);
    EXPECT_EQ(std::vector<int>(frame.textBox, frame.textBox + 4),
              (std::vector<int>{1, 151, 800, 442}));
    ASSERT_EQ(frame.texts.size(), 3u);
    EXPECT_EQ(frame.promptTexts, 1u);
    EXPECT_TRUE(frame.texts[0].windowPos);
    EXPECT_EQ(text(0), "] typed_");
    EXPECT_EQ(frame.texts[0].y, 157);
    EXPECT_EQ(text(1), "newest");
    EXPECT_EQ(frame.texts[1].y, 174);
    EXPECT_FALSE(frame.texts[1].windowPos);
    EXPECT_EQ(text(2), "older");
    EXPECT_EQ(frame.texts[2].y, 191);
    EXPECT_EQ(frame.texts[2].g, gConsole->errorColor.g);
    EXPECT_FALSE(frame.marker);
}

TEST_F(FrameTest, CursorInsideTheLineIsASecondPieceOfSpacesAndUnderscore) {
    const struct {
        std::size_t fromEnd;
        std::vector<std::string> texts;
    } cases[] = {
        {0, {"] abc_"}},
        {1, {"] abc", "    _"}},
        {3, {"] abc", "  _"}},
        {50, {"] abc", "  _"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromEnd);
        gConsole->commandLine = "abc";
        gConsole->cursorFromEnd = c.fromEnd;
        clock.advance(1.5);
        gConsole->buildFrame(kDemo, &frame);
        ASSERT_EQ(frame.promptTexts, c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(text(i), c.texts[i]);
            EXPECT_EQ(frame.texts[i].x, 5);
            EXPECT_EQ(frame.texts[i].y, 157);
        }
    }
}

TEST_F(FrameTest, MarkerOnlyInExtendedModeWhileScrolledBack) {
    for (int i = 0; i < 30; ++i)
        gConsole->addLine("line", LINE_TEXT);
    gConsole->scrollOffset = 17;
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_FALSE(frame.marker);
    const std::size_t plain = frame.texts.size();
    // Extended mode's marker over the rows as classic mode lays them out.
    ConsoleFeatures features = ConsoleFeatures::extendedMode();
    features.wrappedRows = false;
    ConsoleTesting::setFeatures(*gConsole, features);
    gConsole->buildFrame(kDemo, &frame);
    ASSERT_TRUE(frame.marker);
    // The row at the marker's baseline gives way; the marker comes last.
    EXPECT_EQ(frame.texts.size(), plain);
    const FrameText& m = frame.texts.back();
    EXPECT_EQ(m.y, 174);
    EXPECT_EQ(m.length, 110u);
    EXPECT_EQ(std::string(m.text, 8), "^   ^   ");
    for (std::size_t i = frame.promptTexts; i + 1 < frame.texts.size(); ++i)
        EXPECT_NE(frame.texts[i].y, 174);
    gConsole->scrollOffset = 0;
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_FALSE(frame.marker);
}

TEST_F(FrameTest, NothingOrNoTextWhenThereIsNoRoom) {
    const int empty[4] = {0, 0, 0, 600};
    gConsole->buildFrame(empty, &frame);
    EXPECT_FALSE(frame.drawn);
    EXPECT_TRUE(frame.texts.empty());
    gConsole->toggle();
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_FALSE(frame.drawn); // closed
    gConsole->toggle();        // open again, sliding in from 0
    clock.advance(0.01);       // 0.75 x 600 x 0.0133: under 8 pixels
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_TRUE(frame.drawn);
    EXPECT_FALSE(frame.textShown);
    EXPECT_TRUE(frame.texts.empty());
}

// Nothing in the frame grows with the lines printed: the texts are bounded by
// the 37 rows that fit and the pieces of the last line begun (ten here).
TEST_F(FrameTest, TextsBoundedByTheRowsThatFit) {
    for (int i = 0; i < 5000; ++i)
        gConsole->addLine(std::string(1000, 'x').c_str(), LINE_TEXT);
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_LE(frame.texts.size(), 1u + 37u + 10u);
}

} // namespace
} // namespace test
} // namespace vorlik
