// Extended mode's rows, with no GL context: the word wrap, the rows' counts
// as lines come and go, the prompt and the marker while scrolled back, where
// scrolling stops, the long scrollback's bounds, and selecting and copying.
#include "TestSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "layout/TextRows.h"

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

std::vector<std::string> cut(const std::string& text, int perRow, bool cells = false) {
    std::vector<RowPiece> pieces;
    wrapText(text, perRow, &pieces, cells);
    std::vector<std::string> out;
    for (const RowPiece& p : pieces)
        out.push_back(text.substr(p.begin, p.end - p.begin));
    EXPECT_EQ(wrappedRowCount(text, perRow, cells), pieces.size())
        << "the count and the pieces agree";
    return out;
}

TEST(WordWrap, BreaksAtWhiteSpaceAndLongWordsAtTheRowsEnd) {
    const struct {
        const char* text;
        int perRow;
        std::vector<std::string> rows;
    } cases[] = {
        {"", 10, {""}},
        {"exactly10!", 10, {"exactly10!"}}, // fits exactly: no blank row after it
        {"exactly10! next", 10, {"exactly10!", "next"}},
        {"exec test.cfg now", 10, {"exec", "test.cfg", "now"}}, // never "test.cf" / "g"
        {"abcdefghijklmnopqrstuvwxy", 10, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"ab abcdefghijklmnop", 10, {"ab", "abcdefghij", "klmnop"}},
        {"one   two   three", 9, {"one   two", "three"}}, // the spaces at a break go
        {"a\tb c", 3, {"a\tb", "c"}},
        {"first\nsecond", 20, {"first", "second"}},
        {"line\n", 20, {"line"}},
        {"\n", 20, {""}},
        {"a\n\nb", 20, {"a", "", "b"}},
        {"abcd\nef", 4, {"abcd", "ef"}}, // a feed right after a full row makes no blank row
        {"trailing    ", 8, {"trailing"}},
        {"x", 1, {"x"}},
        {"xy z", 1, {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.perRow);
        EXPECT_EQ(cut(c.text, c.perRow), c.rows);
    }
}

// Extended mode's characters wrap by cells: a wide character takes two, a
// mark none, and no row cuts a character.
TEST(WordWrap, CellsOfUtf8TextAndWholeCharacters) {
    const struct {
        const char* text;
        int perRow;
        std::vector<std::string> rows;
    } cases[] = {
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4, {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E"}},
        {"ab\xE6\x97\xA5" "c", 3, {"ab", "\xE6\x97\xA5" "c"}}, // the wide one would straddle the edge
        {"caf\xC3\xA9 \xD0\x96\xD1\x83\xD0\xBA", 4, {"caf\xC3\xA9", "\xD0\x96\xD1\x83\xD0\xBA"}},
        {"cafe\xCC\x81x", 4, {"cafe\xCC\x81", "x"}}, // the mark stays with its letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.perRow);
        EXPECT_EQ(cut(c.text, c.perRow, true), c.rows);
    }
}

// The counts kept as lines come and go match counts made afresh.
TEST(TextRowsCounts, FollowAddedAndDroppedLines) {
    std::deque<ConsoleLine> s;
    std::uint64_t added = 0;
    TextRows kept;
    const auto add = [&](const std::string& text, int flags) {
        s.push_front({text, flags});
        ++added;
    };
    const auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        TextRows fresh;
        fresh.sync(s, 10, added);
        kept.sync(s, 10, added);
        ASSERT_EQ(kept.total(), fresh.total());
        for (long long r = 0; r < fresh.total(); ++r) {
            std::size_t i1, p1, i2, p2;
            kept.find(r, &i1, &p1);
            fresh.find(r, &i2, &p2);
            EXPECT_EQ(i1, i2);
            EXPECT_EQ(p1, p2);
        }
    };
    add("one", LINE_TEXT);
    add("two words here", LINE_TEXT); // 2 rows at 10
    add("hidden", LINE_COMMAND | LINE_HIDDEN);
    same("added");
    EXPECT_EQ(kept.total(), 3);
    std::size_t index, piece;
    kept.find(0, &index, &piece);
    EXPECT_EQ(index, 1u); // the newest row: the second piece of "two words here"
    EXPECT_EQ(piece, 1u);
    kept.find(2, &index, &piece);
    EXPECT_EQ(index, 2u);
    for (int i = 0; i < 50; ++i)
        add(std::string(static_cast<std::size_t>(i % 25), 'w'), LINE_TEXT);
    s.pop_back(); // the oldest go, as the bound drops them
    s.pop_back();
    same("added and dropped");
    s.clear(); // changed behind its back
    add("after", LINE_TEXT);
    same("cleared");
    EXPECT_EQ(kept.total(), 1);
}

class WrappedRows : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        console->enableExtendedMode();
        console->scrollback.clear();
        *console->windowWidth = 800;
        *console->windowHeight = 600;
        clock.advance(1.5); // slid in
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    void build(const int viewport[4] = kDemo) { console->buildFrame(viewport, &frame); }
    std::string text(std::size_t i) const {
        return std::string(frame.texts.at(i).text, frame.texts.at(i).length);
    }
    // The rows' texts above the prompt, bottom up, and their baselines.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (std::size_t i = frame.promptTexts; i < frame.texts.size(); ++i)
            if (!(frame.marker && i + 1 == frame.texts.size()))
                out.push_back(text(i));
        return out;
    }
    void lines(int n, const std::string& prefix = "line ") {
        for (int i = 0; i < n; ++i)
            console->addLine((prefix + std::to_string(i)).c_str(), LINE_TEXT);
    }
    FakeClock clock;
    Console* console = nullptr;
    ConsoleFrame frame;
};

TEST_F(WrappedRows, ExactFitTakesOneRowAndWordsStayWhole) {
    const int narrow[4] = {0, 0, 400, 600}; // 55 characters a row; 110 at 800
    const std::string exact110(110, 'x');
    const std::string words = "exec test.cfg and then some more words to fill the row up; "
                              "exec test.cfg again";
    console->addLine(words.c_str(), LINE_TEXT);
    console->addLine(exact110.c_str(), LINE_TEXT);
    console->addLine("newest", LINE_TEXT);
    build();
    EXPECT_EQ(rows(), (std::vector<std::string>{"newest", exact110, words}));
    EXPECT_EQ(frame.texts[frame.promptTexts].y, 174);
    EXPECT_EQ(frame.texts[frame.promptTexts + 1].y, 191);
    EXPECT_EQ(frame.texts[frame.promptTexts + 2].y, 208);
    build(narrow);
    // 55 characters hold "... the row" and not "up;": it starts the next row.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "newest", std::string(55, 'x'), std::string(55, 'x'),
                          "up; exec test.cfg again",
                          "exec test.cfg and then some more words to fill the row"}));
}

TEST_F(WrappedRows, ThePromptStaysAndTheMarkerTakesItsOwnRow) {
    lines(60);
    console->processKey(ConsoleKey::WheelUp, 0); // three rows back
    build();
    ASSERT_TRUE(frame.marker);
    EXPECT_EQ(text(0), "] _");
    EXPECT_EQ(frame.texts[0].y, 157) << "the prompt keeps its row";
    const FrameText& marker = frame.texts.back();
    EXPECT_EQ(marker.y, 174);
    // Over the marker the rows follow without a gap: three rows newer than
    // the top row of the unscrolled band are gone below, the marker's own too.
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 24u);
    EXPECT_EQ(r.front(), "line 55");
    EXPECT_EQ(frame.texts[frame.promptTexts].y, 191);
    EXPECT_EQ(r.back(), "line 32"); // the top row: 25 rows up, three older than at rest
    console->processKey(ConsoleKey::End, KEYMOD_CTRL);
    build();
    EXPECT_FALSE(frame.marker);
    EXPECT_EQ(rows().front(), "line 59");
    EXPECT_EQ(rows().back(), "line 35");
}

// The band shows 25 rows over the prompt; the oldest of 60 one-row lines is
// in the top row 35 rows back.
TEST_F(WrappedRows, EveryScrollStopsWithTheOldestLineInTheTopRow) {
    lines(60);
    const int oldest = (60 - 25) * 17;
    const struct {
        const char* what;
        int drag; // pixels dragged down (older), or 0 for the key
        ConsoleKey key;
        int modifiers;
        int offset;
    } steps[] = {
        {"page up", 0, ConsoleKey::PageUp, 0, 425},
        {"page up to the oldest", 0, ConsoleKey::PageUp, 0, oldest},
        {"wheel up stays", 0, ConsoleKey::WheelUp, 0, oldest},
        {"a drag stays", 300, ConsoleKey::Insert, 0, oldest},
        {"a drag back", -100, ConsoleKey::Insert, 0, oldest - 100},
        {"a drag to the oldest", 5000, ConsoleKey::Insert, 0, oldest},
        {"ctrl-end", 0, ConsoleKey::End, KEYMOD_CTRL, 0},
        {"ctrl-home", 0, ConsoleKey::Home, KEYMOD_CTRL, oldest},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.drag > 0)
            console->scrollUp(s.drag);
        else if (s.drag < 0)
            console->scrollDown(-s.drag);
        else
            console->processKey(s.key, s.modifiers);
        EXPECT_EQ(console->scrollOffset, s.offset);
        build();
        // The top row shows the row 24 rows over the lowest at rest, one
        // older for every row scrolled back (a part of a row counts whole).
        EXPECT_EQ(rows().back(), "line " + std::to_string(35 - (s.offset + 16) / 17));
    }
    build();
    EXPECT_EQ(rows().back(), "line 0");
    // The 35 rows scrolled back and the marker's row are below the lowest text row.
    EXPECT_EQ(rows().front(), "line 23");

    // Text that fits the band does not scroll at all, by any means.
    console->scrollback.clear();
    console->processKey(ConsoleKey::End, KEYMOD_CTRL);
    lines(10);
    console->scrollUp(200);
    console->processKey(ConsoleKey::PageUp, 0);
    console->processKey(ConsoleKey::WheelUp, 0);
    EXPECT_EQ(console->scrollOffset, 0);
}

TEST_F(WrappedRows, AWrappedLinesPiecesReadTopToBottom) {
    console->addLine("alpha beta gamma delta", LINE_TEXT);
    console->addLine("x", LINE_TEXT);
    const int narrow[4] = {0, 0, 40, 600}; // 40 * 1.65 / 12: 5 characters a row
    build(narrow);
    EXPECT_EQ(rows(), (std::vector<std::string>{"x", "delta", "gamma", "beta", "alpha"}));
    build();
    EXPECT_EQ(rows(), (std::vector<std::string>{"x", "alpha beta gamma delta"}));
}

// The frame holds the rows that fit, whatever the scrollback holds and
// wherever it is scrolled to; a new font wraps the rows anew.
TEST_F(WrappedRows, AFullScrollbackGivesTheFrameOnlyTheRowsThatFit) {
    std::string words;
    for (int i = 0; i < 100; ++i)
        words += "word" + std::to_string(i % 10) + " ";
    for (int i = 0; i < 10000; ++i)
        console->addLine(words.c_str(), LINE_TEXT);
    ASSERT_EQ(console->scrollback.size(), 10000u);
    for (int offset : {0, 17 * 30000, 1 << 28}) {
        SCOPED_TRACE(offset);
        console->scrollOffset = offset;
        build();
        EXPECT_LE(frame.texts.size(), 1u + 25u + 1u); // the prompt, 25 rows, the marker
        EXPECT_EQ(rows().size(), offset ? 24u : 25u);
    }
    console->scrollOffset = 0;
    build();
    // 18 words of 6 characters a row at 110; the last row holds the ten left,
    // with the line's own last space.
    EXPECT_EQ(rows().front().size(), 60u);
    EXPECT_EQ(rows()[1].size(), 107u);
    console->setFontSize(24); // 55 a row: 9 words, and one left for the last row
    build();
    EXPECT_EQ(rows().front(), "word9 ");
    EXPECT_EQ(rows()[1].size(), 53u);
}

//-----------------------------------------------------------------------------
// The long scrollback
//-----------------------------------------------------------------------------

TEST_F(WrappedRows, TheScrollbackKeepsItsVariablesLinesAndNoMoreBytes) {
    TrieNode* leaf = gCVarTrie.findLeaf("console.scrollback");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->cvar->getInt(), 10000);

    lines(10050);
    EXPECT_EQ(console->scrollback.size(), 10000u);
    EXPECT_EQ(console->scrollback.back().text, "line 50") << "the oldest went first";

    console->commandLine = "console.scrollback = 150";
    console->processKey(13);
    EXPECT_EQ(console->scrollback.size(), 150u) << "lowered: the oldest go at once";
    console->commandLine = "console.scrollback = 5";
    console->processKey(13);
    EXPECT_EQ(leaf->cvar->getInt(), 100) << "its range";
    EXPECT_EQ(console->scrollback.size(), 100u);

    // 64 MiB of text at most: lines of a mebibyte keep 63 of them.
    leaf->cvar->value->i = 1000;
    const std::string mebibyte(1 << 20, 'm');
    for (int i = 0; i < 80; ++i)
        console->addLine(mebibyte.c_str(), LINE_TEXT);
    std::size_t bytes = 0;
    for (const ConsoleLine& line : console->scrollback)
        bytes += line.text.size() + sizeof(ConsoleLine);
    EXPECT_LE(bytes, std::size_t(64) << 20);
    EXPECT_GT(bytes, std::size_t(63) << 20);
    // One line longer than the whole bound keeps its first bytes.
    console->addLine(std::string((64 << 20) + 10, 'h').c_str(), LINE_TEXT);
    EXPECT_EQ(console->scrollback.size(), 1u);
    EXPECT_EQ(console->scrollback[0].text.size() + sizeof(ConsoleLine), std::size_t(64) << 20);
    leaf->cvar->value->i = 10000; // the registry as the test found it
}

class ClassicScrollback : public TempDirTest {};

TEST_F(ClassicScrollback, HoldsAHundredLinesOfAnyLengthWhateverTheVariableSays) {
    Console* console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    console->enableExtendedMode(); // declares "console.scrollback", which then stays
    delete console;
    EXPECT_EQ(readFile("cvar.ini").find("console.scrollback"), std::string::npos)
        << "the bound is not saved; autoexec.cfg sets one of the user's own";
    console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    ASSERT_NE(gCVarTrie.findLeaf("console.scrollback"), nullptr);
    gCVarTrie.findLeaf("console.scrollback")->cvar->value->i = 10000;
    const std::string mebibyte(1 << 20, 'm');
    for (int i = 0; i < 120; ++i)
        console->addLine(mebibyte.c_str(), LINE_TEXT);
    EXPECT_EQ(console->scrollback.size(), 100u);
    EXPECT_EQ(console->scrollback.back().text.size(), mebibyte.size());
    delete console;
}

//-----------------------------------------------------------------------------
// Selecting and copying
//-----------------------------------------------------------------------------

// Window y from the top of the row at position p over the prompt (0 the
// prompt's row), at its middle: rows are 17 pixels apart from baseline 157.
int rowY(int p) {
    return 600 - 1 - (157 + 17 * p + 3);
}
int columnX(int column) {
    return 5 + column * 7 + 3; // 7 pixels a character at 12 pixels
}

class Selection : public WrappedRows {
protected:
    void SetUp() override {
        WrappedRows::SetUp();
        console->setClipboard({[] { return std::string(); },
                               [this](const std::string& s) { copied.push_back(s); }});
        console->addLine("first line of text", LINE_TEXT);
        console->addLine("console.blend: 0.750000", LINE_TEXT);
        console->addLine("echoed", LINE_COMMAND | LINE_HIDDEN);
        console->addLine("the newest line", LINE_TEXT);
        build();
        ASSERT_EQ(rows(), (std::vector<std::string>{"the newest line", "console.blend: 0.750000",
                                                    "first line of text"}));
        ASSERT_EQ(static_cast<int>(console->atlas().glyphs['a' - 32].xmove), 7);
    }
    void drag(int x0, int y0, int x1, int y1, int modifiers) {
        console->pointerButton(0, true, x0, y0, modifiers);
        console->pointerMove((x0 + x1) / 2, (y0 + y1) / 2);
        console->pointerMove(x1, y1);
        console->pointerButton(0, false, x1, y1, modifiers);
    }
    std::vector<std::string> copied;
};

TEST_F(Selection, ShiftDragSelectsAcrossRowsAndTheCopyKeysCopyIt) {
    const struct {
        const char* what;
        int x0, p0, x1, p1; // columns and row positions
        std::string text;
    } cases[] = {
        {"within a row", 6, 3, 10, 3, "line"},
        {"backwards", 10, 3, 6, 3, "line"},
        {"across rows, the hidden echo left out", 6, 3, 3, 1, "line of text\nconsole.blend: 0.750000\nthe"},
        {"up past the top row: its start", 3, 1, 50, 20, "first line of text\nconsole.blend: 0.750000\nthe"},
        {"down past the lowest row: its end", 4, 1, 4, -1, "newest line"},
        {"a click selects nothing", 5, 2, 5, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        copied.clear();
        drag(columnX(c.x0), rowY(c.p0), columnX(c.x1), rowY(c.p1), KEYMOD_SHIFT);
        EXPECT_EQ(console->selectionText(), c.text);
        EXPECT_EQ(console->hasSelection(), !c.text.empty());
        EXPECT_EQ(console->scrollOffset, 0) << "a selecting drag does not scroll";
        console->processKey(ConsoleKey('c'), KEYMOD_CTRL | KEYMOD_SHIFT);
        console->processKey(ConsoleKey::Insert, KEYMOD_CTRL);
        const std::string expected = c.text.empty() ? console->commandLine : c.text;
        EXPECT_EQ(copied, (std::vector<std::string>{expected, expected}));
    }
}

TEST_F(Selection, ADoubleClickSelectsTheWordAndAPlainClickClears) {
    console->commandLine = "typed";
    const int x = columnX(3), y = rowY(2); // in "console.blend"
    console->pointerButton(0, true, x, y, 0);
    console->pointerButton(0, false, x, y, 0);
    EXPECT_FALSE(console->hasSelection());
    clock.advance(0.2);
    console->pointerButton(0, true, x + 2, y + 1, 0);
    console->pointerButton(0, false, x + 2, y + 1, 0);
    EXPECT_EQ(console->selectionText(), "console.blend");
    console->processKey(ConsoleKey::Insert, KEYMOD_CTRL);
    clock.advance(1.0);
    console->pointerButton(0, true, x, y, 0); // too late for a double click: a plain click
    console->pointerButton(0, false, x, y, 0);
    EXPECT_FALSE(console->hasSelection());
    console->processKey(ConsoleKey::Insert, KEYMOD_CTRL);
    EXPECT_EQ(copied, (std::vector<std::string>{"console.blend", "typed"}));
    // A plain drag scrolls, down for older text, and keeps the selection.
    lines(40);
    drag(columnX(0), rowY(3), columnX(4), rowY(3), KEYMOD_SHIFT);
    ASSERT_EQ(console->selectionText(), "line");
    drag(columnX(0), rowY(3), columnX(0), rowY(3) + 40, 0);
    EXPECT_EQ(console->scrollOffset, 40);
    EXPECT_EQ(console->selectionText(), "line");
}

TEST_F(Selection, TheSelectionKeepsToItsTextAsLinesArriveAndIsDrawnInverted) {
    drag(columnX(6), rowY(3), columnX(10), rowY(3), KEYMOD_SHIFT);
    ASSERT_EQ(console->selectionText(), "line");
    console->addLine("a newer line", LINE_TEXT);
    EXPECT_EQ(console->selectionText(), "line");
    build();
    // The fill under "line", a row higher now, in the line's colour, and the
    // four characters again over it in the band's colour.
    ASSERT_EQ(frame.rects.size(), 1u);
    const FrameRect& r = frame.rects[0];
    EXPECT_EQ(r.x0, 5 + 6 * 7);
    EXPECT_EQ(r.x1, 5 + 10 * 7);
    EXPECT_EQ(r.y1 - r.y0, 17);
    EXPECT_LE(r.y0, 157 + 4 * 17);
    EXPECT_GT(r.y1, 157 + 4 * 17 + 9);
    EXPECT_EQ(r.g, console->textColor.g);
    const FrameText& over = frame.texts[frame.texts.size() - 1];
    EXPECT_EQ(std::string(over.text, over.length), "line");
    EXPECT_EQ(over.x, 5 + 6 * 7);
    EXPECT_EQ(over.y, 157 + 4 * 17);
    EXPECT_FLOAT_EQ(over.r, 0.8f);
    EXPECT_FLOAT_EQ(over.g, 0.2f);
}

} // namespace
} // namespace test
} // namespace vorlik
