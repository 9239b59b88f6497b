// The cursor at its column and the scrolled-back marker row, drawn by the
// fixed-function renderer, against expected pixels.
#include "ExpectedFrame.h"

#include <vorlik/Console.h>

#include "ConsoleParts.h"

#include "platform/GlyphLists.h"

namespace vorlik {
namespace test {
namespace {

class CursorMarkerTest : public ConsoleGLTest {
protected:
    void SetUp() override {
        ConsoleGLTest::SetUp();
        clock.advance(1.5); // settled, and the next frame shows the cursor
    }
    // The demo's figures: band from 150, text box 151..593, prompt glyphs from (4, 156).
    ExpectedFrame demoFrame() const {
        ExpectedFrame f;
        f.band = {1, 150, 799, 599};
        f.textBox = {1, 151, 801, 593};
        return f;
    }
    int advance() const { return static_cast<int>(gConsole->font->images->glyph[0].xmove); }
    Rgb white() const { return rgbOf(gConsole->commandColor); }
};

TEST_F(CursorMarkerTest, CursorStandsUnderTheCharacterItPrecedes) {
    ASSERT_NE(gConsole->font->images, nullptr);
    const struct {
        std::size_t fromEnd;
        std::size_t column;                       // of "] abcdef"
    } cases[] = {{1, 7}, {3, 5}, {6, 2}, {9, 2}}; // past the start: at the start
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromEnd);
        gConsole->commandLine = "abcdef";
        gConsole->cursorFromEnd = c.fromEnd;
        ExpectedFrame f = demoFrame();
        f.texts.push_back({4, 156, "] abcdef", white()});
        f.texts.push_back({4 + static_cast<int>(c.column) * advance(), 156, "_", white()});
        renderAndExpect(gConsole, f);
        clock.advance(1.5); // the cursor shows again in the next frame
    }
}

TEST_F(CursorMarkerTest, CursorAtTheEndIsTheRowsLastCharacterAsAlways) {
    gConsole->commandLine = "abcdef";
    ExpectedFrame f = demoFrame();
    f.texts.push_back({4, 156, "] abcdef_", white()});
    renderAndExpect(gConsole, f);
    // In the hidden half of the blink a cursor inside the line draws nothing.
    clock.advance(1.0);
    gConsole->cursorFromEnd = 2;
    f.texts = {{4, 156, "] abcdef", white()}};
    renderAndExpect(gConsole, f);
}

TEST_F(CursorMarkerTest, MarkerRowAboveThePromptWhileScrolledBackInExtendedMode) {
    for (int i = 0; i < 20; ++i)
        gConsole->addLine(("line " + std::to_string(i)).c_str(), LINE_TEXT);
    gConsole->scrollOffset = 34; // two rows
    const Rgb yellow = rgbOf(gConsole->textColor);
    const auto rowsFrame = [&](bool marker) {
        ExpectedFrame f = demoFrame();
        f.texts.push_back({4, 156 - 34, "] _", white()});
        // Newest first from baseline 174 - 34 up; 25 + 2 rows fit the count.
        for (int n = 0; n < 20; ++n) {
            const int baseline = 174 - 34 + 17 * n;
            if (marker && baseline == 174)
                continue; // the marker's row stands alone
            f.texts.push_back({5, baseline, "line " + std::to_string(19 - n), yellow});
        }
        if (marker) {
            std::string carets;
            for (int i = 0; i < 110; ++i)
                carets += i % 4 == 0 ? '^' : ' ';
            f.texts.push_back({5, 174, carets, white()});
        }
        return f;
    };
    {
        SCOPED_TRACE("not extended: as always, no marker");
        renderAndExpect(gConsole, rowsFrame(false));
    }
    // Extended mode's marker over the rows as classic mode lays them out.
    ConsoleFeatures features = ConsoleFeatures::extendedMode();
    features.wrappedRows = false;
    ConsoleTesting::setFeatures(*gConsole, features);
    clock.advance(1.5);
    {
        SCOPED_TRACE("extended, scrolled back");
        EXPECT_TRUE(gConsole->scrollMarkerShown());
        renderAndExpect(gConsole, rowsFrame(true));
    }
    gConsole->scrollOffset = 0;
    clock.advance(1.5);
    {
        SCOPED_TRACE("extended, at the newest line: no marker");
        ExpectedFrame f = demoFrame();
        f.texts.push_back({4, 156, "] _", white()});
        for (int n = 0; n < 20; ++n)
            f.texts.push_back({5, 174 + 17 * n, "line " + std::to_string(19 - n), yellow});
        renderAndExpect(gConsole, f);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
