// The rows of extended mode's colours, laid out with no GL context: colour
// escapes as runs of their own colours taking no cells, severities in their
// colours, and the display filter leaving lines out without a gap. Classic
// mode lays out the same lines as it always has.
#include "TestSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

// A text of the frame as the table writes it.
struct Text {
    std::string text;
    int x, y;
    float r, g, b;
};

std::string describe(const std::vector<Text>& texts) {
    std::string out;
    for (const Text& t : texts)
        out += "[" + t.text + "] at " + std::to_string(t.x) + "," + std::to_string(t.y) + " (" +
               std::to_string(t.r) + " " + std::to_string(t.g) + " " + std::to_string(t.b) + ")\n";
    return out;
}

class StyledFrameTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        clock.advance(1.5);
    }
    void TearDown() override {
        delete gConsole;
        // The registry outlives the test: the filters go back to showing all.
        const struct {
            const char* name;
            const char* value;
        } defaults[] = {{"console.filter_severity", "0"}, {"console.filter", ""}};
        for (const auto& d : defaults)
            if (TrieNode* leaf = gCVarTrie.findLeaf(d.name))
                cvarSetFromText(leaf->cvar, d.value);
        TempDirTest::TearDown();
    }
    // The scrollback's texts of the next frame, the prompt row left out.
    std::vector<Text> rows() {
        gConsole->buildFrame(kDemo, &frame);
        std::vector<Text> out;
        for (std::size_t i = frame.promptTexts; i < frame.texts.size(); ++i) {
            const FrameText& t = frame.texts[i];
            out.push_back({std::string(t.text, t.length), t.x, t.y, t.r, t.g, t.b});
        }
        return out;
    }
    static Text in(const ConsoleColor& c, std::string text, int x, int y) {
        return {std::move(text), x, y, c.r, c.g, c.b};
    }
    static Text in(int r, int g, int b, std::string text, int x, int y) {
        return {std::move(text), x, y, r / 255.0f, g / 255.0f, b / 255.0f};
    }
    int advance() const { return static_cast<int>(gConsole->atlas().glyphs[0].xmove); }
    void setVariable(const char* name, const char* value) {
        TrieNode* leaf = gCVarTrie.findLeaf(name);
        ASSERT_NE(leaf, nullptr) << name;
        cvarSetFromText(leaf->cvar, value);
    }
    FakeClock clock;
    ConsoleFrame frame;
};

TEST_F(StyledFrameTest, ClassicModeDrawsTheBytesAsEver) {
    ASSERT_GT(advance(), 0);
    const std::string line = "a\x1b[31mb";
    gConsole->addLine(line.c_str(), LINE_TEXT);
    gConsole->addLine("warned", LINE_TEXT | LINE_WARNING);
    const ConsoleColor& yellow = gConsole->textColor;
    EXPECT_EQ(describe(rows()), describe({in(yellow, "warned", 5, 174), in(yellow, line, 5, 191)}));
    // The escape's bytes count in a row's characters: 108 letters and it take two rows.
    gConsole->scrollback.clear();
    const std::string wide = std::string(108, 'x') + "\x1b[0m";
    gConsole->addLine(wide.c_str(), LINE_TEXT);
    EXPECT_EQ(describe(rows()), describe({in(yellow, wide.substr(110), 5, 174),
                                          in(yellow, wide.substr(0, 110), 5, 191)}));
}

TEST_F(StyledFrameTest, EscapesBecomeRunsThatTakeNoCells) {
    gConsole->enableExtendedMode();
    const int a = advance();
    const ConsoleColor& yellow = gConsole->textColor;
    const ConsoleColor& orange = gConsole->errorColor;
    const struct {
        const char* name;
        std::string line;
        int flags;
        std::vector<Text> texts; // rows from the newest up
    } cases[] = {
        {"a colour and a reset",
         "a\x1b[31mbc\x1b[0md",
         LINE_TEXT,
         {in(yellow, "a", 5, 174), in(205, 0, 0, "bc", 5 + a, 174),
          in(yellow, "d", 5 + 3 * a, 174)}},
        {"reset to the line's own colour",
         "\x1b[92mok\x1b[39m failed",
         LINE_ERROR,
         {in(0, 255, 0, "ok", 5, 174), in(orange, " failed", 5 + 2 * a, 174)}},
        {"only escapes: one empty row", "\x1b[31m\x1b[0m", LINE_TEXT, {in(yellow, "", 5, 174)}},
        {"malformed shows as text", "x\x1b[38;5", LINE_TEXT, {in(yellow, "x[38;5", 5, 174)}},
        {"non-SGR dropped", "\x1b[2Kgone\x1b[H", LINE_TEXT, {in(yellow, "gone", 5, 174)}},
        {"bytes that draw nothing still split at the run",
         "\t\x1b[34mb",
         LINE_TEXT,
         {in(yellow, "\t", 5, 174), in(0, 0, 238, "b", 5, 174)}},
        // 120 shown characters: 110 in the upper row, 10 in the lower; the
        // colour changes at 100 and at 115, and the rows cut its runs.
        {"runs across the rows",
         std::string(100, 'p') + "\x1b[35m" + std::string(15, 'q') + "\x1b[0m" +
             std::string(5, 'r'),
         LINE_TEXT,
         {in(205, 0, 205, "qqqqq", 5, 174), in(yellow, "rrrrr", 5 + 5 * a, 174),
          in(yellow, std::string(100, 'p'), 5, 191),
          in(205, 0, 205, std::string(10, 'q'), 5 + 100 * a, 191)}},
        {"110 shown characters fill one row exactly",
         "\x1b[31m" + std::string(110, 'z'),
         LINE_TEXT,
         {in(205, 0, 0, std::string(110, 'z'), 5, 174)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gConsole->scrollback.clear();
        gConsole->addLine(c.line.c_str(), c.flags);
        EXPECT_EQ(describe(rows()), describe(c.texts));
    }
}

TEST_F(StyledFrameTest, SeveritiesInTheirColoursInExtendedMode) {
    const struct {
        int flags;
        const ConsoleColor Console::*color;
    } cases[] = {
        {LINE_TEXT, &Console::textColor},
        {LINE_TEXT | LINE_WARNING, &Console::warningColor},
        {LINE_ERROR, &Console::errorColor},
        {LINE_ERROR | LINE_WARNING, &Console::errorColor},
        {LINE_FUNCTION | LINE_WARNING, &Console::functionColor},
        {LINE_FUNCTION | LINE_ERROR | LINE_WARNING, &Console::functionColor},
    };
    gConsole->enableExtendedMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        gConsole->scrollback.clear();
        gConsole->addLine("line", c.flags);
        EXPECT_EQ(describe(rows()), describe({in(gConsole->*c.color, "line", 5, 174)}));
    }
}

// The filter leaves lines out of the display without a gap; the scrollback
// keeps them all, and the echoes stay hidden as ever.
TEST_F(StyledFrameTest, FiltersPickTheLinesShown) {
    gConsole->enableExtendedMode();
    const struct {
        const char* text;
        int flags;
    } lines[] = {
        {"boot ok", LINE_TEXT},
        {"disk slow", LINE_TEXT | LINE_WARNING},
        {"disk failed", LINE_ERROR},
        {"net \x1b[31mdown\x1b[0m", LINE_ERROR},
        {"disk", LINE_COMMAND | LINE_HIDDEN},
        {"net up", LINE_TEXT},
    };
    for (const auto& l : lines)
        gConsole->addLine(l.text, l.flags);
    const struct {
        const char* severity;
        const char* filter;
        std::vector<std::string> shown; // newest first
    } cases[] = {
        {"0", "", {"net up", "net ", "down", "disk failed", "disk slow", "boot ok"}},
        {"1", "", {"net ", "down", "disk failed", "disk slow"}},
        {"2", "", {"net ", "down", "disk failed"}},
        {"0", "disk", {"disk failed", "disk slow"}},
        {"0", "NET D", {"net ", "down"}},
        {"0", "31m", {}},
        {"2", "disk", {"disk failed"}},
        {"1", "boot", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.severity << " '" << c.filter << "'");
        setVariable("console.filter_severity", c.severity);
        setVariable("console.filter", c.filter);
        std::vector<std::string> shown;
        int y = 174;
        for (const Text& t : rows()) {
            if (t.x == 5 && !shown.empty())
                y += 17; // a new row starts at the left edge
            EXPECT_EQ(t.y, y) << t.text;
            shown.push_back(t.text);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(gConsole->scrollback.size(), 6u);
    }
}

// Scrolling counts the rows the frame draws: the oldest line scrolled to
// (Ctrl-Home) stands in the band's top row, escapes taking no cells and
// filtered lines no rows. The band shows 25 rows.
TEST_F(StyledFrameTest, TheOldestLineIsWhereTheFrameDrawsIt) {
    const std::string coloured = "\x1b[31m" + std::string(100, 'c') + "\x1b[38;2;1;2;3m\x1b[0m";
    const struct {
        const char* name;
        bool extended;
        const char* severity;
        int offset;  // pixels
        int oldestY; // the oldest line's baseline
    } cases[] = {
        {"classic mode: 30 lines of two rows and 10 of one", false, nullptr, (70 - 25) * 17,
         174 + 17 * 24},
        {"extended: every line one row", true, "0", (40 - 25) * 17, 174 + 17 * 24},
        {"errors only: 10 rows fit", true, "2", 0, 174 + 17 * 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gConsole->scrollback.clear();
        gConsole->scrollOffset = 0;
        for (int i = 0; i < 30; ++i)
            gConsole->addLine(coloured.c_str(), LINE_TEXT);
        for (int i = 0; i < 10; ++i)
            gConsole->addLine("failed", LINE_ERROR);
        if (c.extended) {
            gConsole->enableExtendedMode();
            setVariable("console.filter_severity", c.severity);
        }
        rows(); // the viewport's size into the console's cells
        gConsole->processKey(ConsoleKey::Home, KEYMOD_CTRL);
        EXPECT_EQ(gConsole->scrollOffset, c.offset);
        // The frame at that offset has the oldest line drawn in the top row.
        std::vector<Text> texts = rows();
        if (frame.marker)
            texts.pop_back();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().y, c.oldestY) << texts.back().text;
    }
}

} // namespace
} // namespace test
} // namespace vorlik
