// The signature row in the frame, on the wrapped rows and on the rows as
// classic mode lays them out: the row over the prompt, the scrollback a row
// higher, and the scrolled-back marker in its place while it shows. No GL.
#include "TestSupport.h"

#include <vorlik/Command.h>
#include <vorlik/Console.h>

#include "ConsoleParts.h"

#include <string>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

class SignatureFrame : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        ASSERT_TRUE(command("give", "item:enum(a|b) count:int=1[1..99]",
                            [](const CommandArgs&) { return std::string(); }));
        for (int i = 0; i < 30; ++i)
            gConsole->addLine(("line " + std::to_string(i)).c_str(), LINE_TEXT);
        clock.advance(1.5);
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }

    // The baseline of the first text after the prompt's that reads `text`; -1 when none.
    int rowOf(const std::string& text) const {
        for (std::size_t i = frame.promptTexts; i < frame.texts.size(); ++i)
            if (std::string(frame.texts[i].text, frame.texts[i].length) == text)
                return frame.texts[i].y;
        return -1;
    }

    FakeClock clock;
    ConsoleFrame frame;
};

TEST_F(SignatureFrame, TheRowStandsOverThePromptAndTheMarkerWins) {
    const std::string row = "give *<item:enum>* [count:int=1]   item: a|b";
    const struct Case {
        bool wrapped;
        int scrollOffset;
        int signatureY; // -1: not drawn
    } cases[] = {
        {true, 0, 174},
        {false, 0, 174},
        {true, 17, -1}, // the marker's row instead
        {false, 17, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wrapped << " " << c.scrollOffset);
        ConsoleFeatures features = ConsoleFeatures::extendedMode();
        features.wrappedRows = features.textSelection = c.wrapped;
        ConsoleTesting::setFeatures(*gConsole, features);
        gConsole->scrollOffset = c.scrollOffset;
        gConsole->commandLine = "give ";
        gConsole->buildFrame(kDemo, &frame);
        EXPECT_EQ(rowOf(row), c.signatureY);
        EXPECT_EQ(frame.marker, c.scrollOffset > 0);
        if (c.scrollOffset == 0) {
            EXPECT_EQ(rowOf("line 29"), 191); // a row higher
        }
        // Without the command the rows go back down a row.
        gConsole->commandLine = "echo ";
        gConsole->buildFrame(kDemo, &frame);
        EXPECT_EQ(rowOf(row), -1);
        if (c.scrollOffset == 0) {
            EXPECT_EQ(rowOf("line 29"), 174);
        }
    }
}

// Classic mode draws no signature row, whatever the line holds.
TEST_F(SignatureFrame, ClassicModeHasNone) {
    gConsole->commandLine = "give ";
    gConsole->buildFrame(kDemo, &frame);
    EXPECT_TRUE(frame.signatureText.empty());
    EXPECT_EQ(rowOf("line 29"), 174);
}

} // namespace
} // namespace test
} // namespace vorlik
