// Extended mode's frames of text that costs little to show but much to hold:
// a run of marks or zero-width characters past eight over one character is
// kept in the text and draws as its first eight, in the scrollback's rows and
// on the prompt row; and a line's colour runs are read once, not at every
// frame. No GL context.
#include "CostRatio.h"
#include "TestSupport.h"

#include <vorlik/Console.h>

#include "layout/Layout.h"
#include "text/Utf8.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kViewport[4] = {0, 0, 800, 600};

using Quad = std::tuple<int, int, int, int, int, int, float>; // x0, y0, x1, y1, u, v, red

std::string repeat(const std::string& unit, std::size_t n) {
    std::string s;
    s.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

class MarksFrameTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->enableExtendedMode();
        clock.advance(1.5); // slid in
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    void freshConsole() {
        delete gConsole;
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->enableExtendedMode();
        clock.advance(1.5);
    }
    // Every glyph of a frame with the cursor shown.
    std::vector<Quad> glyphs() {
        clock.advance(1.5);
        gConsole->buildFrame(kViewport, &frame);
        std::vector<Quad> quads;
        for (const FrameGlyph& g : frame.glyphs)
            quads.emplace_back(g.x0, g.y0, g.x1, g.y1, g.u, g.v, g.r);
        return quads;
    }

    // Whether a line of `text` draws with the machine's faces: one glyph or
    // more, none of them U+FFFD's (a Wine prefix has no CJK face, and its face
    // may have no image for a combining mark).
    bool facesDraw(const std::string& text) {
        freshConsole();
        gConsole->addLine(text.c_str(), LINE_TEXT);
        const std::vector<Quad> quads = glyphs();
        const GlyphAtlas& atlas = gConsole->atlas();
        const auto replacement = atlas.added.find(kReplacementCharacter);
        bool replaced = false;
        for (const Quad& q : quads)
            replaced = replaced || (replacement != atlas.added.end() &&
                                    std::get<4>(q) == replacement->second.u &&
                                    std::get<5>(q) == replacement->second.v);
        freshConsole();
        gConsole->addLine("a", LINE_TEXT);
        const std::size_t bare = glyphs().size();
        freshConsole();
        return !replaced && quads.size() > bare;
    }

    ConsoleFrame frame;
    FakeClock clock;
};

// Where the text goes: the newest line, or the command line with the cursor
// at its start or its end.
enum class Place { Line, PromptHome, PromptEnd };

void show(Place place, const std::string& text) {
    if (place == Place::Line) {
        gConsole->addLine(text.c_str(), LINE_TEXT);
        return;
    }
    gConsole->commandLine = text;
    gConsole->cursorFromEnd = place == Place::PromptHome ? text.size() : 0;
}

TEST_F(MarksFrameTest, ARunOfMarksPastEightDrawsAsItsFirstEight) {
    struct Case {
        const char* what;
        std::string before, unit, after; // the run is `unit` repeated
    };
    const Case cases[] = {
        {"combining acutes", "say a", "\xCC\x81", "b and more"},
        {"zero-width spaces", "a", "\xE2\x80\x8B", "b"},
        {"two marks in turn", "e", "\xCC\x81\xCC\x80", "z"},
        {"marks over a wide character", "\xE6\x97\xA5", "\xCC\x81", "\xE6\x9C\xAC"},
        {"marks at the start", "", "\xCC\x81", "x"},
        {"in colour", "\x1b[31mred", "\xCC\x81", "\x1b[32mgreen"},
    };
    const Place places[] = {Place::Line, Place::PromptHome, Place::PromptEnd};
    // The command line scrolls by bytes with the cursor at its end, so the
    // row that shows may start inside the run: up to eight marks more then
    // stand over its first cell.
    ASSERT_GT(gConsole->atlas().width, 0) << "the font has no images";
    for (const Case& c : cases)
        for (Place place : places) {
            SCOPED_TRACE(std::string(c.what) + ", place " +
                         std::to_string(static_cast<int>(place)));
            const std::size_t drawn = kMarksDrawn / (c.unit.size() / 2);
            freshConsole();
            show(place, c.before + repeat(c.unit, drawn) + c.after);
            const std::vector<Quad> eight = glyphs();
            const std::string flood = c.before + repeat(c.unit, 200000) + c.after;
            freshConsole();
            show(place, flood);
            const std::vector<Quad> many = glyphs();
            if (place == Place::PromptEnd)
                EXPECT_LE(many.size(), eight.size() + kMarksDrawn);
            else
                EXPECT_EQ(many, eight);
            const std::string& kept =
                place == Place::Line ? gConsole->scrollback[0].text : gConsole->commandLine;
            EXPECT_EQ(kept, flood) << "the text keeps every mark";
        }
}

// The glyphs of the shorter runs are drawn as ever: fewer than eight marks
// over a character each take a glyph.
TEST_F(MarksFrameTest, ShorterRunsDrawEveryMark) {
    ASSERT_GT(gConsole->atlas().width, 0) << "the font has no images";
    if (!facesDraw("a\xCC\x81"))
        GTEST_SKIP() << "no face on this machine draws U+0301";
    std::vector<std::size_t> counts;
    for (std::size_t marks : {0, 1, 4, 8, 9, 50}) {
        freshConsole();
        show(Place::Line, "a" + repeat("\xCC\x81", marks));
        counts.push_back(glyphs().size());
    }
    // Each mark up to the eighth adds its glyph; none past it does.
    EXPECT_EQ(counts[1] - counts[0], 1u);
    EXPECT_EQ(counts[2] - counts[0], 4u);
    EXPECT_EQ(counts[3] - counts[0], 8u);
    EXPECT_EQ(counts[4], counts[3]);
    EXPECT_EQ(counts[5], counts[3]);
}

// A command line of wide characters wider than the row scrolls by cells: the
// row starts on a whole character, so nothing of it draws as U+FFFD, and the
// cursor's '_' stays in the text box.
TEST_F(MarksFrameTest, AScrolledPromptOfWideCharactersStartsOnAWholeCharacter) {
    ASSERT_GT(gConsole->atlas().width, 0) << "the font has no images";
    if (!facesDraw("a\xE6\x97\xA5\xCC\x81"))
        GTEST_SKIP() << "no face on this machine draws U+65E5 and U+0301";
    for (const std::string unit : {"\xE6\x97\xA5", "\xE6\x97\xA5\xCC\x81"}) // 日, with an acute
        for (std::size_t back : {0, 1, 7, 150}) {
            SCOPED_TRACE(std::to_string(unit.size()) + " bytes a character, " +
                         std::to_string(back) + " back");
            show(Place::PromptEnd, repeat(unit, 300));
            gConsole->cursorFromEnd = back * unit.size();
            const std::vector<Quad> quads = glyphs();
            const GlyphAtlas& atlas = gConsole->atlas();
            const auto replacement = atlas.added.find(kReplacementCharacter);
            ASSERT_NE(replacement, atlas.added.end());
            const AtlasGlyph& cursor = atlas.glyphs['_' - GlyphAtlas::kFirst];
            bool cursorShown = false;
            for (const Quad& q : quads) {
                EXPECT_FALSE(std::get<4>(q) == replacement->second.u &&
                             std::get<5>(q) == replacement->second.v)
                    << "a character cut in two";
                if (std::get<4>(q) == cursor.u && std::get<5>(q) == cursor.v)
                    cursorShown = std::get<0>(q) >= frame.textBox[0] &&
                                  std::get<2>(q) <= frame.textBox[0] + frame.textBox[2];
            }
            EXPECT_TRUE(cursorShown);
        }
}

// Seconds the best of a few rounds of `frames` frames take.
double framesSeconds(int frames) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            ConsoleFrame frame;
            gConsole->buildFrame(kViewport, &frame);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Once a line shows, its later frames cost what its rows show, not what it
// holds: a line of ten times the marks or colour escapes draws as fast.
TEST_F(MarksFrameTest, LaterFramesOfALongLineCostWhatItShows) {
    struct Case {
        const char* what;
        std::string unit; // the line is "a" and unit repeated
        std::size_t n;
    };
    const Case cases[] = {
        {"combining acutes", "\xCC\x81", 100000},
        {"zero-width spaces", "\xE2\x80\x8B", 100000},
        {"colour escapes", "\x1b[31m\x1b[32m", 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto seconds = [&](std::size_t n) {
            freshConsole();
            gConsole->addLine(("a" + repeat(c.unit, n)).c_str(), LINE_TEXT);
            framesSeconds(1); // the first frame reads the line
            return framesSeconds(40);
        };
        const double small = std::max(seconds(c.n), 1e-6);
        double ratio = 1e300;
        for (int round = 0; round < 3 && ratio > 3.0; ++round)
            ratio = std::min(ratio, seconds(10 * c.n) / small);
        EXPECT_LE(ratio, 3.0) << "ten times the line, about the same frames";
    }
}

// A command line of marks with the cursor at its start: typing it, pasting
// it and drawing its frames cost linear time in its length.
TEST_F(MarksFrameTest, APromptOfMarksCostsLinearTime) {
    const auto run = [&](std::size_t n) {
        gConsole->commandLine.clear();
        gConsole->cursorFromEnd = 0;
        gConsole->paste("a" + repeat("\xCC\x81", n));
        gConsole->keyEvent(ConsoleKey::Home, 0);
        for (int i = 0; i < 20; ++i) {
            ConsoleFrame frame;
            gConsole->buildFrame(kViewport, &frame);
            ASSERT_LT(frame.glyphs.size(), 100u);
        }
    };
    EXPECT_LE(costRatio(run, 100000), kLinearRatio);
}

// The shown form of a line on the grid: the marks past those drawn go, and
// the colour runs keep their characters.
TEST(ShownFormTest, DroppedMarksMoveTheColourRunsWithThem) {
    Layout layout{12, 800, 600};
    layout.styledText = true;
    layout.cells = true;
    const std::string acute = "\xCC\x81";
    const ConsoleLine line{"\x1b[31mr" + repeat(acute, 12) + "\x1b[32mg" + repeat(acute, 3) +
                               "\x1b[0m" + repeat(acute, 20) + "n",
                           LINE_TEXT};
    EXPECT_FALSE(layout.showsAsWritten(line));
    const StyledText shown = layout.shownForm(line);
    EXPECT_EQ(shown.text, "r" + repeat(acute, 8) + "g" + repeat(acute, 3) + repeat(acute, 5) + "n");
    ASSERT_EQ(shown.runs.size(), 3u);
    const std::size_t red = 1 + 16, green = 1 + 6;
    EXPECT_EQ(shown.runs[0].begin, 0u);
    EXPECT_EQ(shown.runs[0].length, red);
    EXPECT_FALSE(shown.runs[0].lineColor);
    EXPECT_EQ(shown.runs[1].begin, red);
    EXPECT_EQ(shown.runs[1].length, green);
    EXPECT_EQ(shown.runs[2].begin, red + green);
    EXPECT_EQ(shown.runs[2].length, shown.text.size() - red - green);
    EXPECT_TRUE(shown.runs[2].lineColor);
    EXPECT_EQ(layout.shownText(line), shown.text);

    // Text with no run past eight shows as written; classic mode's bytes too.
    EXPECT_TRUE(layout.showsAsWritten({"a" + repeat(acute, 8) + "b", LINE_TEXT}));
    layout.cells = false;
    layout.styledText = false;
    EXPECT_TRUE(layout.showsAsWritten(line));
    EXPECT_EQ(layout.shownText(line), line.text);
}

} // namespace
} // namespace test
} // namespace vorlik
