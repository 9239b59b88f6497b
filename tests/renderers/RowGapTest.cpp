// The gap between rows grows with the display scale as the font does: the
// pitch of the rows a frame lays out, and the pixels the wheel scrolls by,
// at display scales 1, 1.5 and 2, in both modes. Scale 1 keeps classic
// mode's 5 pixels.
#include "TestSupport.h"

#include <vorlik/Console.h>

#include <memory>
#include <string>

namespace vorlik {
namespace test {
namespace {

const int kViewport[4] = {0, 0, 800, 600};

class RowGapTest : public TempDirTest {
protected:
    FakeClock clock;
};

TEST_F(RowGapTest, TheRowPitchScalesWithTheDisplay) {
    const struct {
        float scale;
        int fontSize, pitch;
    } cases[] = {
        {1.0f, 12, 17},
        {1.5f, 18, 26}, // 5 x 1.5 rounds to 8, as 12 x 1.5 gives 18
        {2.0f, 24, 34},
    };
    for (bool extended : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(extended ? "extended" : "classic") + " mode, scale " +
                         std::to_string(c.scale));
            std::unique_ptr<Console> console(
                new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless));
            if (extended)
                console->enableExtendedMode();
            console->setDisplayScale(c.scale);
            EXPECT_EQ(console->fontSize, c.fontSize);
            for (int i = 0; i < 60; ++i)
                console->addLine(("line " + std::to_string(i)).c_str(), LINE_TEXT);
            clock.advance(10.0); // the slide-in is over
            ConsoleFrame frame;
            console->buildFrame(kViewport, &frame);
            ASSERT_TRUE(frame.textShown);
            ASSERT_GE(frame.texts.size(), 4u);
            // The prompt, then the rows upwards, newest first (the viewport
            // is the window's, so the prompt's window pixel is a viewport pixel).
            ASSERT_TRUE(frame.texts[0].windowPos);
            EXPECT_EQ(frame.texts[1].y - frame.texts[0].y, c.pitch) << "prompt to the newest row";
            EXPECT_EQ(frame.texts[2].y - frame.texts[1].y, c.pitch);
            EXPECT_EQ(frame.texts[3].y - frame.texts[2].y, c.pitch);
            // Scrolling counts the same rows the frame draws.
            ASSERT_TRUE(console->wheelEvent(1.0));
            EXPECT_EQ(console->scrollOffset, 3 * c.pitch);
        }
    }
}

} // namespace
} // namespace test
} // namespace vorlik
