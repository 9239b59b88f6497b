// The prompt row of a line far wider than the window: in classic mode it
// lights the same pixels as the whole line drawn from the row's start, and
// its frames cost the same however long the line; with the row scrolling
// (extended mode) the cursor stays in view.
#include "CostRatio.h"
#include "TestSupport.h"

#include <vorlik/Console.h>

#include "layout/GlyphPlacement.h"

#include <string>
#include <tuple>
#include <vector>

namespace vorlik {
namespace test {
namespace {

using Quad = std::tuple<int, int, int, int, int, int>; // x0, y0, x1, y1, u, v

class PromptRow : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        clock.advance(1.5); // slid in
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    // A frame with the cursor shown: the blink starts anew past its period.
    void build(int width) {
        clock.advance(1.5);
        const int viewport[4] = {0, 0, width, 600};
        gConsole->buildFrame(viewport, &frame);
    }
    bool inTextBox(int x0, int y0, int x1, int y1) const {
        const int* b = frame.textBox;
        return x1 > b[0] && x0 < b[0] + b[2] && y1 > b[1] && y0 < b[1] + b[3];
    }
    // The glyphs of the prompt row's texts that light a pixel of the text box.
    std::vector<Quad> shownGlyphs() const {
        std::vector<Quad> quads;
        for (std::size_t t = 0; t < frame.promptTexts; ++t)
            for (std::size_t i = 0; i < frame.texts[t].glyphCount; ++i) {
                const FrameGlyph& g = frame.glyphs[frame.texts[t].firstGlyph + i];
                if (inTextBox(g.x0, g.y0, g.x1, g.y1))
                    quads.emplace_back(g.x0, g.y0, g.x1, g.y1, g.u, g.v);
            }
        return quads;
    }
    // The same for pieces placed whole from the row's start, as the row was
    // drawn when it showed every byte of the line.
    std::vector<Quad> wholeGlyphs(const std::vector<std::string>& pieces) const {
        std::vector<Quad> quads;
        const AtlasGlyph* glyphs = gConsole->atlas().glyphs;
        const FrameText& row = frame.texts[0];
        for (const std::string& s : pieces)
            placeGlyphs(glyphs, reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                        static_cast<float>(pixelBefore(row.x)),
                        static_cast<float>(pixelBefore(row.y)),
                        [&](int, const AtlasGlyph& g, int left, int bottom) {
                            if (inTextBox(left, bottom, left + g.width, bottom + g.height))
                                quads.emplace_back(left, bottom, left + g.width, bottom + g.height,
                                                   g.u, g.v);
                        });
        return quads;
    }
    std::string rowText() const { return std::string(frame.texts[0].text, frame.texts[0].length); }

    FakeClock clock;
    ConsoleFrame frame;
};

std::string repeat(const std::string& unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

// Bytes outside 32..127 draw nothing and do not advance: a row of them
// before the visible text must not cut the text short.
TEST_F(PromptRow, ClassicRowLightsWhatTheWholeLineLit) {
    ASSERT_GT(gConsole->atlas().width, 0) << "the font has no images";
    struct Case {
        const char* what;
        std::string line;
        std::size_t fromEnd;
        int width;
    };
    const Case cases[] = {
        {"a short line", "help", 0, 800},
        {"a long line, cursor at the end", repeat("a", 5000), 0, 800},
        {"a long line, cursor near the start", repeat("a", 5000), 4990, 800},
        {"a long line, cursor past the edge", repeat("a", 5000), 100, 800},
        {"a narrow window", repeat("ab", 2000), 3000, 120},
        {"a window too narrow for a character", repeat("x", 100), 0, 3},
        {"bytes that draw nothing first", repeat("\x01\x7f\x80\xff", 500) + repeat("b", 300), 0,
         800},
        {"bytes that draw nothing among the text", repeat("c\x02\xe9", 2000), 1000, 800},
        {"spaces and tabs", repeat(" \t_", 1000), 10, 800},
        {"exactly around the edge", repeat("m", 113), 0, 800},
        {"exactly around the edge, one more", repeat("m", 114), 0, 800},
        {"exactly around the edge, one less", repeat("m", 112), 0, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gConsole->commandLine = c.line;
        gConsole->cursorFromEnd = c.fromEnd;
        build(c.width);
        ASSERT_TRUE(frame.textShown);
        const std::string row = "] " + c.line;
        const std::size_t column = row.size() - std::min(c.fromEnd, c.line.size());
        std::vector<std::string> pieces;
        if (column == row.size())
            pieces = {row + "_"};
        else
            pieces = {row, std::string(column, ' ') + "_"};
        ASSERT_EQ(frame.promptTexts, pieces.size());
        EXPECT_EQ(shownGlyphs(), wholeGlyphs(pieces));
    }
}

// A reverse search shows its own head, then the match, which may be a long
// line of the history: the row lights what the whole search prompt lit.
TEST_F(PromptRow, TheSearchRowOfALongMatchLightsWhatTheWholeRowLit) {
    ASSERT_GT(gConsole->atlas().width, 0) << "the font has no images";
    gConsole->commandLine = "needle " + repeat("hay ", 3000);
    gConsole->processKey(13);
    gConsole->processKey(static_cast<ConsoleKey>('r'), KEYMOD_CTRL);
    for (char c : std::string("eedl"))
        gConsole->processKey(c);
    const std::string row = gConsole->promptText();
    ASSERT_EQ(row.substr(0, 26), "(reverse-i-search)`eedl': ");
    const std::size_t column = gConsole->promptCursorColumn();
    build(800);
    ASSERT_EQ(frame.promptTexts, 2u);
    EXPECT_EQ(shownGlyphs(), wholeGlyphs({row, std::string(column, ' ') + "_"}));
}

// A host draws frames while a long paste arrives, a kilobyte a frame: ten
// times the line costs about ten times, not a hundred.
TEST_F(PromptRow, FramesOfAGrowingLineCostLinearTime) {
    const std::string chunk = repeat("paste ", 1000 / 6 + 1).substr(0, 1000);
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended mode" : "classic mode");
        if (extended)
            gConsole->enableExtendedMode();
        const int viewport[4] = {0, 0, 800, 600};
        const auto run = [&](std::size_t n) {
            gConsole->commandLine.clear();
            gConsole->cursorFromEnd = 0;
            for (std::size_t i = 0; i < n; i += chunk.size()) {
                gConsole->paste(chunk);
                gConsole->buildFrame(viewport, &frame);
            }
            ASSERT_EQ(gConsole->commandLine.size(), (n + chunk.size() - 1) / chunk.size() * 1000);
        };
        EXPECT_LE(costRatio(run, 30000), kLinearRatio);
    }
}

// Extended mode: wherever the cursor is in a line wider than the row, the
// cursor's '_' lies inside the text box, under the character it stands
// before; a line that fits draws as in classic mode.
TEST_F(PromptRow, TheScrolledRowKeepsTheCursorInView) {
    ASSERT_GT(gConsole->atlas().width, 0) << "the font has no images";
    gConsole->commandLine = "fits";
    build(800);
    const std::vector<Quad> classic = shownGlyphs();
    gConsole->enableExtendedMode();
    build(800);
    EXPECT_EQ(shownGlyphs(), classic);

    std::string line;
    for (int i = 0; line.size() < 3000; ++i)
        line += std::to_string(i) + ",";
    for (int width : {800, 300, 40}) {
        for (std::size_t fromEnd : {std::size_t(0), std::size_t(1), std::size_t(150),
                                    line.size() / 2, line.size() - 1, line.size()}) {
            SCOPED_TRACE(std::to_string(width) + " pixels wide, cursor " + std::to_string(fromEnd) +
                         " from the end");
            gConsole->commandLine = line;
            gConsole->cursorFromEnd = fromEnd;
            build(width);
            const std::string shown = rowText();
            const std::string cursorPiece =
                frame.promptTexts == 2 ? std::string(frame.texts[1].text, frame.texts[1].length)
                                       : shown;
            ASSERT_FALSE(cursorPiece.empty());
            EXPECT_EQ(cursorPiece.back(), '_');
            const FrameText& piece = frame.texts[frame.promptTexts - 1];
            ASSERT_GT(piece.glyphCount, 0u);
            const FrameGlyph& cursor = frame.glyphs[piece.firstGlyph + piece.glyphCount - 1];
            EXPECT_TRUE(inTextBox(cursor.x0, cursor.y0, cursor.x1, cursor.y1));
            // The row shows from the byte the cursor's spaces count back to,
            // every byte as the line holds it, so the cursor stands before
            // the line's character at the cursor.
            const std::string row = "] " + line;
            const std::size_t column = row.size() - fromEnd;
            ASSERT_GE(column + 1, cursorPiece.size());
            const std::size_t start = column + 1 - cursorPiece.size();
            const std::string text =
                frame.promptTexts == 1 ? shown.substr(0, shown.size() - 1) : shown;
            EXPECT_EQ(text, row.substr(start, text.size()));
            if (fromEnd > 0) {
                EXPECT_GT(text.size(), column - start) << "the text reaches the cursor";
            }
            if (fromEnd == line.size()) {
                EXPECT_EQ(start, 0u) << "the cursor at the start shows the prompt";
            }
        }
    }
}

} // namespace
} // namespace test
} // namespace vorlik
