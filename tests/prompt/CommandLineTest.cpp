// The command line beyond typing at its end: the cursor, the editing keys
// through the console, paste, paging, reverse search, and in extended mode the
// history of earlier runs in "console_history.txt".
#include "ConsoleFixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// A relative path, so the std::filesystem calls below resolve it against the working directory of
// the test process.
const char* const kHistoryFile = "console_history.txt";

// Gives the key value for a letter and nothing more: the caller passes KEYMOD_CTRL or KEYMOD_ALT
// beside it, and with no modifier the same value is a key without a meaning, not a typed
// character.
ConsoleKey ctrl(char letter) {
    return static_cast<ConsoleKey>(letter);
}

// The texts of the command echoes among `lines`, oldest first.
std::vector<std::string> echoes(const std::vector<ConsoleLine>& lines) {
    std::vector<std::string> texts;
    // Tests the flag as a bit, so an echo that also carries LINE_HIDDEN counts, while replies and
    // plain text lines are skipped.
    for (const ConsoleLine& line : lines)
        if (line.flags & LINE_COMMAND)
            texts.push_back(line.text);
    return texts;
}

} // namespace

// Drives one console through keys, typed text and pastes, and reads its fields directly to check
// the outcome. `console` and the global `gConsole` name the same object, so a test that deletes
// one must give the other a new value before the next key.
class CommandLine : public ConsoleTest {
protected:
    // Sends a key with its modifiers. Calls of processKey with a plain number, such as 8 or 13,
    // send a character instead; both ways in are tested.
    void key(ConsoleKey k, int modifiers = 0) { console->processKey(k, modifiers); }
    // Takes off the two columns of the "] " prompt, which makes it an index into the command line.
    // It does not hold during a reverse search, whose prompt is longer; tests there read
    // promptCursorColumn() itself.
    std::size_t cursor() const { return console->promptCursorColumn() - 2; }

    // Every line Up reaches from here, newest first; then Down all the way back.
    std::vector<std::string> walk() {
        std::vector<std::string> lines;
        // The end shows as an index that no longer moves. Comparing the recalled lines instead
        // would stop too early where two neighbouring entries have the same text.
        for (;;) {
            int before = console->historyIndex;
            console->historyBack();
            if (console->historyIndex == before)
                break;
            lines.push_back(console->commandLine);
        }
        // Coming back to index 0 restores the line that was being typed, so a test can go on from
        // there or walk again.
        while (console->historyIndex > 0)
            console->historyForward();
        return lines;
    }

    // Adds to whatever the line already holds, at the cursor, and then runs the whole. It goes
    // through type(), which lowers letters, so tests that need exact bytes assign `commandLine` or
    // paste.
    void enter(const std::string& line) {
        type(line);
        console->processKey(13);
    }

    // A new console in the same directory, as the next run of the host makes it.
    void restart(bool extended = true) {
        // The old console has to go first: its destructor still saves history, and the new one
        // must find that file finished when extended mode loads it.
        delete gConsole;
        console = newConsole();
        if (extended)
            console->enableExtendedMode();
    }
};

//-----------------------------------------------------------------------------
// The cursor
//-----------------------------------------------------------------------------

TEST_F(CommandLine, TypedCharactersGoInAtTheCursor) {
    type("tri.SIZE");
    key(ConsoleKey::Home);
    type("X");
    EXPECT_EQ(console->commandLine, "xtri.size") << "the lower-case rule holds inside the line";
    EXPECT_EQ(cursor(), 1u);
    // From column 1 the two moves lead to column 3, between "xtr" and "i", so the Backspace that
    // follows takes the "r".
    key(ConsoleKey::Right);
    key(ConsoleKey::Right);
    console->processKey(8);
    EXPECT_EQ(console->commandLine, "xti.size") << "Backspace removes the character before it";
    EXPECT_EQ(cursor(), 2u);
    console->processKey(8);
    console->processKey(8);
    // The third of these has nothing left to remove: the first two take "t" and "x" and bring the
    // cursor to 0.
    console->processKey(8);
    EXPECT_EQ(console->commandLine, "i.size");
    EXPECT_EQ(cursor(), 0u);
    key(ConsoleKey::Backspace);
    EXPECT_EQ(console->commandLine, "i.size") << "nothing before the cursor";
}

TEST_F(CommandLine, EnterRunsTheWholeLineAndLeavesTheCursorAtTheEnd) {
    type("fly");
    key(ConsoleKey::Left);
    key(ConsoleKey::Left);
    EXPECT_EQ(echoes(linesAddedBy([this] { console->processKey(13); })),
              std::vector<std::string>{"fly"});
    EXPECT_EQ(console->commandLine, "");
    // Two characters, because one would look right with any offset. Had the cursor stayed two from
    // the end, "b" would go in before "a" and give "ba".
    type("ab");
    EXPECT_EQ(console->commandLine, "ab");
    EXPECT_EQ(console->cursorFromEnd, 0u);
}

TEST_F(CommandLine, RecallAndAssignmentPutTheCursorAtTheEnd) {
    enter("older");
    type("partial");
    // Moves the cursor off the end, so that the zero offset after Up comes from the recall and not
    // from the typing before it.
    key(ConsoleKey::Home);
    key(ConsoleKey::Up);
    EXPECT_EQ(console->commandLine, "older");
    EXPECT_EQ(console->cursorFromEnd, 0u);
    key(ConsoleKey::Home);
    key(ConsoleKey::Down);
    EXPECT_EQ(console->commandLine, "partial");
    EXPECT_EQ(cursor(), 7u);

    // Code outside the prompt may replace the line without going through a key. The cursor is
    // stored as a distance from the end, so 0 fits a line of any length: here column 2 + 16 = 18.
    console->commandLine = "set from outside";
    console->cursorFromEnd = 0;
    EXPECT_EQ(console->promptText(), "] set from outside");
    EXPECT_EQ(console->promptCursorColumn(), 18u);
    console->cursorFromEnd = 100; // left over from a longer line: clamped to the start
    EXPECT_EQ(console->promptCursorColumn(), 2u);
}

// Editing keys end browsing and scrolling as a typed character does; moving
// the cursor and the plain Backspace leave both as they are.
TEST_F(CommandLine, EditingKeysEndBrowsingMovesDoNot) {
    struct Case {
        const char* what;
        ConsoleKey key;
        int modifiers;
        // True where the key must reset both the history index and the scroll offset to 0.
        bool ends;
    };
    // Ctrl-Y stands after the kills, which leave it some text to insert.
    const Case cases[] = {
        {"Left", ConsoleKey::Left, 0, false},
        {"Right", ConsoleKey::Right, 0, false},
        {"Ctrl-Left", ConsoleKey::Left, KEYMOD_CTRL, false},
        {"Alt-F", ctrl('f'), KEYMOD_ALT, false},
        {"Home", ConsoleKey::Home, 0, false},
        {"Ctrl-E", ctrl('e'), KEYMOD_CTRL, false},
        {"Backspace", ConsoleKey::Backspace, 0, false},
        {"Delete", ConsoleKey::Delete, 0, true},
        {"Ctrl-D", ctrl('d'), KEYMOD_CTRL, true},
        {"Ctrl-W", ctrl('w'), KEYMOD_CTRL, true},
        {"Ctrl-Backspace", ConsoleKey::Backspace, KEYMOD_CTRL, true},
        {"Ctrl-K", ctrl('k'), KEYMOD_CTRL, true},
        {"Ctrl-U", ctrl('u'), KEYMOD_CTRL, true},
        {"Ctrl-Y", ctrl('y'), KEYMOD_CTRL, true},
    };
    enter("first");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console->commandLine = "partial";
        console->cursorFromEnd = 3;
        // A key that does not end browsing leaves the index at 1. Starting again from 0 makes
        // historyBack() save "partial" anew and recall "first" for each case.
        console->historyIndex = 0;
        console->historyBack();
        // Puts the cursor between "firs" and "t", so the keys that delete forward and those that
        // delete backward both have something to remove.
        key(ConsoleKey::Left);
        // scrollUp() adds to the offset, so the 25 of the case before must be cleared or the sum
        // would be 50.
        console->scrollOffset = 0;
        console->scrollUp(25);
        key(c.key, c.modifiers);
        EXPECT_EQ(console->historyIndex, c.ends ? 0 : 1);
        EXPECT_EQ(console->scrollOffset, c.ends ? 0 : 25);
        // The saved line survives in both kinds of case: ending the browsing does not wipe it.
        EXPECT_EQ(console->savedLine, "partial");
    }
}

TEST_F(CommandLine, KillAndYankThroughTheConsole) {
    type("triangle.size = 2");
    key(ctrl('w'), KEYMOD_CTRL); // "2"
    key(ctrl('w'), KEYMOD_CTRL); // "= " joins it
    EXPECT_EQ(console->commandLine, "triangle.size ");
    key(ConsoleKey::Home);
    // The yank also ends the run of kills. If "= 2" were still open for joining, the two kills
    // below would give "= 2= 2triangle.size ".
    key(ctrl('y'), KEYMOD_CTRL);
    EXPECT_EQ(console->commandLine, "= 2triangle.size ");
    EXPECT_EQ(cursor(), 3u);
    // With the cursor at 3, Ctrl-K takes "triangle.size " from behind it and Ctrl-U then takes "=
    // 2" from before it. A forward kill joins at the end of the killed text and a backward kill at
    // its front, which keeps the order of the line.
    key(ctrl('k'), KEYMOD_CTRL);
    key(ctrl('u'), KEYMOD_CTRL);
    EXPECT_EQ(console->commandLine, "");
    key(ctrl('y'), KEYMOD_CTRL);
    EXPECT_EQ(console->commandLine, "= 2triangle.size ") << "the two kills in a row, in order";
}

TEST_F(CommandLine, KeysWithoutAMeaningChangeNothing) {
    type("abc");
    key(ConsoleKey::Left);
    // The last two values lie outside the range of any real key, one below zero and one far above,
    // and must fall through like the named ones.
    for (ConsoleKey k : {ConsoleKey::Insert, ctrl('q'), ctrl('g'), static_cast<ConsoleKey>(-5),
                         static_cast<ConsoleKey>(100000)}) {
        key(k, KEYMOD_CTRL);
        // Without the modifier the letters must not appear on the line either: text arrives as
        // characters, not as ConsoleKey values.
        key(k, 0);
    }
    EXPECT_EQ(console->commandLine, "abc");
    EXPECT_EQ(cursor(), 2u);
    EXPECT_EQ(console->promptText(), "] abc");
}

TEST_F(CommandLine, EnterTabAndBackspaceKeysMeanTheirCharacters) {
    type("nosuch");
    key(ConsoleKey::Backspace);
    EXPECT_EQ(console->commandLine, "nosuc");
    std::vector<ConsoleLine> added = linesAddedBy([this] { key(ConsoleKey::Enter); });
    EXPECT_EQ(echoes(added), std::vector<std::string>{"nosuc"});
    // Enter emptied the line, so Tab sees "hel" alone and completes it to "help".
    type("hel");
    key(ConsoleKey::Tab);
    EXPECT_EQ(console->commandLine, "help");
}

//-----------------------------------------------------------------------------
// Paste
//-----------------------------------------------------------------------------

TEST_F(CommandLine, PasteRunsEachCompleteLine) {
    struct Case {
        const char* what;
        std::string start; // on the line before, cursor at `fromEnd`
        // Counted from the end of `start`, as the console stores it, whereas `cursor` below counts
        // from the beginning.
        std::size_t fromEnd;
        std::string text;
        std::vector<std::string> ran;
        std::string line; // left on the line
        std::size_t cursor;
    };
    // CR LF counts as one break, but LF CR as two, so "a\n\rb" runs "a" and an empty line. Of the
    // control bytes, 1, 27 and 0 are dropped while 127 stays. That expected text is split into two
    // literals because "\x7fb" would be read as a single escape. In the "[]" case the text after
    // the cursor belongs to the first line run, giving "[a]", and does not follow the rest.
    const Case cases[] = {
        {"no break", "", 0, "abc", {}, "abc", 3},
        {"inside the line", "ab", 1, "XY", {}, "aXYb", 3},
        {"case is kept", "", 0, "Console.Blend", {}, "Console.Blend", 13},
        {"line feeds", "", 0, "one\ntwo\nrest", {"one", "two"}, "rest", 4},
        {"CR LF", "", 0, "one\r\ntwo\r\n", {"one", "two"}, "", 0},
        {"CR alone", "", 0, "one\rtwo\r\rx", {"one", "two", ""}, "x", 1},
        {"LF CR is two breaks", "", 0, "a\n\rb", {"a", ""}, "b", 1},
        {"the first line joins the text around the cursor", "[]", 1, "a\nb", {"[a]"}, "b", 1},
        {"tab becomes a space", "", 0, "a\tb", {}, "a b", 3},
        {"control bytes are dropped",
         "",
         0,
         std::string("a\x01\x1b\x7f\0b", 6),
         {},
         "a\x7f"
         "b",
         3},
        {"bytes above 127 stay", "", 0, "\xC3\xA9t\xC3\xA9", {}, "\xC3\xA9t\xC3\xA9", 5},
        {"nothing", "keep", 2, "", {}, "keep", 2},
        {"only dropped bytes", "keep", 0, "\x02\x03", {}, "keep", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console->commandLine = c.start;
        console->cursorFromEnd = c.fromEnd;
        // An empty paste leaves the cursor where it was, and the break-free cases add no echo, so
        // `ran` is empty for them.
        std::vector<ConsoleLine> added = linesAddedBy([&] { console->paste(c.text); });
        EXPECT_EQ(echoes(added), c.ran);
        EXPECT_EQ(console->commandLine, c.line);
        EXPECT_EQ(cursor(), c.cursor);
    }
}

TEST_F(CommandLine, PasteSetsVariablesAndEndsBrowsing) {
    CVar size("triangle.size", 1.0f), blend("console.blend", 0.75f);
    enter("first");
    console->historyBack();
    console->scrollUp(30);
    // The recalled line runs first: the paste goes in at its end.
    EXPECT_EQ(echoes(linesAddedBy([this] {
                  // The leading break is what runs the recalled "first"; without it the assignment
                  // would be joined to that text. The last piece has no break after it and stays
                  // on the line unrun.
                  console->paste("\ntriangle.size = 3\r\nconsole.blend = 0.25\nconsole.b");
              })),
              (std::vector<std::string>{"first", "triangle.size = 3", "console.blend = 0.25"}));
    // A CVar made again under the same name reads the value already stored, so the default given
    // here does not hide what the paste has set.
    EXPECT_EQ(CVar("triangle.size", 1.0f).getFloat(), 3.0f);
    EXPECT_EQ(CVar("console.blend", 0.75f).getFloat(), 0.25f);
    EXPECT_EQ(console->commandLine, "console.b");
    EXPECT_EQ(console->historyIndex, 0);
    EXPECT_EQ(console->scrollOffset, 0);
}

TEST_F(CommandLine, PasteOfAMebibyte) {
    const std::size_t kSize = 1 << 20;
    std::string text(kSize, 'x');
    console->paste(text);
    EXPECT_EQ(console->commandLine.size(), kSize);

    // Lines of 1,000 bytes: each runs, the scrollback keeps the last 100 lines.
    for (std::size_t i = 999; i < kSize; i += 1000)
        text[i] = '\n';
    // The first paste held no break and left its whole mebibyte on the line; it would otherwise
    // become part of the first line run.
    console->commandLine.clear();
    console->paste(text);
    EXPECT_EQ(console->scrollback.size(), 100u);
    // Each run adds an echo and a reply, so this entry is an echo, and it holds its 999 bytes
    // uncut.
    EXPECT_EQ(console->scrollback[1].text, std::string(999, 'x'));
    EXPECT_EQ(console->commandLine.size(), kSize % 1000);
}

//-----------------------------------------------------------------------------
// Paging and the wheel
//-----------------------------------------------------------------------------

// The demo's console: a band of 450 pixels, rows 17 pixels apart; its text box
// of 442 pixels shows 26 rows, so a page is 25 rows, 425 pixels.
TEST_F(CommandLine, PagesAndWheelNotchesStopAtTheOldestLine) {
    for (int i = 0; i < 100; ++i)
        console->addLine(("line " + std::to_string(i)).c_str(), LINE_TEXT);
    // This is 1275 pixels, exactly three pages of 425. The third page up therefore lands on it
    // without being cut short, and it is the fourth that shows the stop.
    const int oldest = (100 - 25) * 17; // the oldest line in the top row
    struct Step {
        const char* what;
        ConsoleKey key;
        int modifiers;
        int offset;
    };
    // The steps share one console, so each offset follows from the one before and the order
    // matters. A wheel notch moves three rows, 3 * 17 = 51 pixels.
    const Step steps[] = {
        {"page up", ConsoleKey::PageUp, 0, 425},
        {"page up", ConsoleKey::PageUp, 0, 850},
        {"page up to the oldest", ConsoleKey::PageUp, 0, oldest},
        {"page up stays", ConsoleKey::PageUp, 0, oldest},
        {"wheel up stays", ConsoleKey::WheelUp, 0, oldest},
        {"page down", ConsoleKey::PageDown, 0, oldest - 425},
        {"wheel down", ConsoleKey::WheelDown, 0, oldest - 425 - 51},
        {"wheel up", ConsoleKey::WheelUp, 0, oldest - 425},
        {"ctrl-end", ConsoleKey::End, KEYMOD_CTRL, 0},
        {"page down at the newest", ConsoleKey::PageDown, 0, 0},
        {"wheel down at the newest", ConsoleKey::WheelDown, 0, 0},
        {"ctrl-home", ConsoleKey::Home, KEYMOD_CTRL, oldest},
        {"ctrl-end", ConsoleKey::End, KEYMOD_CTRL, 0},
        {"wheel up", ConsoleKey::WheelUp, 0, 51},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        key(s.key, s.modifiers);
        EXPECT_EQ(console->scrollOffset, s.offset);
    }
}

TEST_F(CommandLine, PagingCountsRowsAsTheRendererLaysThemOut) {
    // Hidden echoes take no row; a line of 250 characters takes three (110 a row).
    for (int i = 0; i < 30; ++i) {
        console->addLine("echo", LINE_COMMAND | LINE_HIDDEN);
        console->addLine("shown", LINE_TEXT);
    }
    console->addLine(std::string(250, 'w').c_str(), LINE_TEXT);
    key(ConsoleKey::Home, KEYMOD_CTRL);
    // 30 shown lines and three rows of the long one make 33 rows, less a page of 25: 8 * 17 = 136
    // pixels.
    EXPECT_EQ(console->scrollOffset, (30 + 3 - 25) * 17);

    // Paging up must not pull the view back when it is already past the stop: 136 + 5000 stays
    // 5136.
    console->scrollUp(5000); // a drag has no such stop, and paging keeps what it reached
    key(ConsoleKey::PageUp);
    EXPECT_EQ(console->scrollOffset, (30 + 3 - 25) * 17 + 5000);

    // "console.max_lines" ends the rows drawn.
    CVar("console.max_lines", 200).value->i = 27;
    key(ConsoleKey::Home, KEYMOD_CTRL);
    EXPECT_EQ(console->scrollOffset, (3 + 24 - 25) * 17);
    CVar("console.max_lines", 200).value->i = 200;

    // A short scrollback does not scroll at all; nor does a closed console.
    console->scrollback.resize(10);
    // Clears the offset left by the step above, so a result of 0 shows that the keys after it did
    // not move the view.
    key(ConsoleKey::End, KEYMOD_CTRL);
    key(ConsoleKey::PageUp);
    key(ConsoleKey::WheelUp);
    EXPECT_EQ(console->scrollOffset, 0);
    // Fills the scrollback again, so that what holds the offset at 0 below is the closed console
    // and not a lack of lines.
    for (int i = 0; i < 100; ++i)
        console->addLine("more", LINE_TEXT);
    console->toggle();
    key(ConsoleKey::PageUp);
    key(ConsoleKey::Home, KEYMOD_CTRL);
    EXPECT_EQ(console->scrollOffset, 0);
}

TEST_F(CommandLine, APageFollowsTheBandAndTheFont) {
    for (int i = 0; i < 100; ++i)
        console->addLine("line", LINE_TEXT);
    console->overlay.value->f = 0.5f; // 300 pixels: 292 / 17 = 17 rows, a page of 16
    key(ConsoleKey::PageUp);
    EXPECT_EQ(console->scrollOffset, 16 * 17);
    // Overshoots on purpose: scrolling down stops at 0, so the next page is measured from the
    // newest line.
    console->scrollDown(100000);
    console->fontSize = 20; // rows 25 pixels apart: 292 / 25 = 11 rows, a page of 10
    key(ConsoleKey::PageUp);
    EXPECT_EQ(console->scrollOffset, 10 * 25);
    // The band is now 6 pixels, less than the margin around the text, so the row count would come
    // out as none. One row of 25 is added to the 250 already reached.
    console->overlay.value->f = 0.01f; // no room for a row: a page is still one row
    key(ConsoleKey::PageUp);
    EXPECT_EQ(console->scrollOffset, 11 * 25);
    // Back to the share that gives the 450-pixel band used by the other paging tests.
    console->overlay.value->f = 0.75f;
}

TEST_F(CommandLine, TheMarkerShowsOnlyInExtendedModeWhileScrolledBack) {
    for (int i = 0; i < 100; ++i)
        console->addLine("line", LINE_TEXT);
    key(ConsoleKey::PageUp);
    EXPECT_FALSE(console->scrollMarkerShown());
    // Switching the mode on keeps the scroll offset, so the marker appears at once without another
    // key.
    console->enableExtendedMode();
    EXPECT_TRUE(console->scrollMarkerShown());
    key(ConsoleKey::End, KEYMOD_CTRL);
    EXPECT_FALSE(console->scrollMarkerShown());
}

//-----------------------------------------------------------------------------
// Reverse search
//-----------------------------------------------------------------------------

TEST_F(CommandLine, ReverseSearchNarrowsStepsWidensAndCancels) {
    enter("console.blend = 0.5");
    enter("triangle.size = 2");
    enter("console.blend = 0.25");
    enter("help");
    type("partial");
    // Leaves the cursor at 6 of 7, a place that neither a reset to the end nor one to the start
    // would give back after the cancel.
    key(ConsoleKey::Left);

    struct Step {
        const char* what;
        std::function<void()> action;
        std::string prompt;
        std::size_t column; // promptCursorColumn
    };
    const std::string head = "(reverse-i-search)`";
    // The steps continue one search. The column is the length of the prompt plus the place of the
    // pattern in the match: for "b" it is 19 + 1 + 3 + 8 = 31. Where the pattern is not in the
    // match shown, as with "bq", the cursor goes to its end: 26 + 5 + 20 = 51. A failed search
    // keeps showing the last match, and removing a character searches again from the newest entry,
    // which is why "b" returns to 0.25 after 0.5 was shown.
    const Step steps[] = {
        {"ctrl-r", [&] { key(ctrl('r'), KEYMOD_CTRL); }, head + "': ", 22},
        {"ctrl-r again with nothing typed", [&] { key(ctrl('r'), KEYMOD_CTRL); }, head + "': ", 22},
        {"b", [&] { type("b"); }, head + "b': console.blend = 0.25", 31},
        {"bL (lowered)", [&] { type("L"); }, head + "bl': console.blend = 0.25", 32},
        {"older", [&] { key(ctrl('r'), KEYMOD_CTRL); }, head + "bl': console.blend = 0.5", 32},
        {"no older", [&] { key(ctrl('r'), KEYMOD_CTRL); },
         "(failed reverse-i-search)`bl': console.blend = 0.5", 39},
        {"widen", [&] { console->processKey(8); }, head + "b': console.blend = 0.25", 31},
        {"narrow to nothing", [&] { type("q"); },
         "(failed reverse-i-search)`bq': console.blend = 0.25", 51},
        {"widen", [&] { key(ConsoleKey::Backspace); }, head + "b': console.blend = 0.25", 31},
        {"widen to empty", [&] { key(ConsoleKey::Backspace); }, head + "': ", 22},
        {"s matches help? no: triangle.size", [&] { type("si"); }, head + "si': triangle.size = 2",
         33},
        {"ignored key", [&] { key(ConsoleKey::Insert); }, head + "si': triangle.size = 2", 33},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.action();
        EXPECT_EQ(console->promptText(), s.prompt);
        EXPECT_EQ(console->promptCursorColumn(), s.column);
        EXPECT_EQ(console->commandLine, "partial") << "the line waits under the search";
    }
    key(ctrl('g'), KEYMOD_CTRL);
    EXPECT_EQ(console->promptText(), "] partial");
    EXPECT_EQ(cursor(), 6u) << "the cursor where it was";
}

TEST_F(CommandLine, ReverseSearchStepsOverRepeatsOfTheMatch) {
    enter("alpha one");
    enter("alpha two");
    // Entered twice in a row, so that one step has to pass over both echoes; stopping on the
    // second would show the same text and seem to do nothing.
    enter("alpha two");
    enter("beta");
    key(ctrl('r'), KEYMOD_CTRL);
    type("alpha");
    EXPECT_EQ(console->promptText(), "(reverse-i-search)`alpha': alpha two");
    key(ctrl('r'), KEYMOD_CTRL);
    EXPECT_EQ(console->promptText(), "(reverse-i-search)`alpha': alpha one");
}

TEST_F(CommandLine, LeavingTheSearch) {
    enter("console.blend = 0.5");
    // Newer than the line looked for and without the pattern, so the search has to go past it.
    enter("nosuch");
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::string line;
        std::size_t cursor;
        std::vector<std::string> ran;
    };
    // Leaving puts the match on the line with the cursor at its end, column 19, and then the key
    // does its usual work: Left gives 18, Right has nowhere to go, Ctrl-W removes "0.5" and leaves
    // 16. Ctrl-G alone drops the match and brings back "typed".
    const Case cases[] = {
        {"Enter runs the match", [&] { console->processKey(13); }, "", 0, {"console.blend = 0.5"}},
        {"the Enter key too", [&] { key(ConsoleKey::Enter); }, "", 0, {"console.blend = 0.5"}},
        {"Left", [&] { key(ConsoleKey::Left); }, "console.blend = 0.5", 18, {}},
        {"Right", [&] { key(ConsoleKey::Right); }, "console.blend = 0.5", 19, {}},
        {"Home", [&] { key(ConsoleKey::Home); }, "console.blend = 0.5", 0, {}},
        {"End", [&] { key(ConsoleKey::End); }, "console.blend = 0.5", 19, {}},
        {"Ctrl-A", [&] { key(ctrl('a'), KEYMOD_CTRL); }, "console.blend = 0.5", 0, {}},
        {"an edit applies to the match",
         [&] { key(ctrl('w'), KEYMOD_CTRL); },
         "console.blend = ",
         16,
         {}},
        {"Tab completes the match", [&] { key(ConsoleKey::Tab); }, "console.blend = 0.5", 19, {}},
        {"a paste goes after the match",
         [&] { console->paste("1"); },
         "console.blend = 0.51",
         20,
         {}},
        {"Ctrl-G", [&] { key(ctrl('g'), KEYMOD_CTRL); }, "typed", 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same waiting line. The Enter cases do add a newer echo, but
        // its text is the same match, so later cases still find "console.blend = 0.5".
        console->commandLine = "typed";
        console->cursorFromEnd = 0;
        key(ctrl('r'), KEYMOD_CTRL);
        type("blend");
        std::vector<ConsoleLine> added = linesAddedBy(c.leave);
        EXPECT_EQ(console->promptText(), "] " + console->commandLine) << "the search is over";
        EXPECT_EQ(console->commandLine, c.line);
        EXPECT_EQ(cursor(), c.cursor);
        EXPECT_EQ(echoes(added), c.ran);
    }
}

TEST_F(CommandLine, EnterOnAFailedSearchRunsTheLineItStartedFrom) {
    enter("first");
    type("typed");
    key(ctrl('r'), KEYMOD_CTRL);
    // Nothing ever matched, so no match follows the colon and there is none for Enter to run.
    type("zzz");
    EXPECT_EQ(console->promptText(), "(failed reverse-i-search)`zzz': ");
    EXPECT_EQ(echoes(linesAddedBy([this] { console->processKey(13); })),
              std::vector<std::string>{"typed"});
}

TEST_F(CommandLine, ClassicModeSearchesTheScrollbackOnly) {
    enter("gone.command");
    // A hundred lines fill the scrollback and push the first command out. "filler" contains an "e"
    // too, but it is not a command echo, so the search does not stop on it.
    for (int i = 0; i < 100; ++i)
        console->addLine("filler", LINE_TEXT);
    enter("kept");
    key(ctrl('r'), KEYMOD_CTRL);
    type("e");
    EXPECT_EQ(console->promptText(), "(reverse-i-search)`e': kept");
    // "gone.command" would match the "e" if it were still held anywhere, so this failure shows
    // that classic mode has no second store to search.
    key(ctrl('r'), KEYMOD_CTRL);
    EXPECT_EQ(console->promptText(), "(failed reverse-i-search)`e': kept");
}

//-----------------------------------------------------------------------------
// History across runs (extended mode)
//-----------------------------------------------------------------------------

TEST_F(CommandLine, UpWalksFromTheScrollbackIntoEarlierRunsAndBack) {
    console->enableExtendedMode();
    enter("run1.a");
    enter("run1.b");
    restart();
    // 60 commands of two lines each: the scrollback keeps the newest 50.
    for (int i = 0; i < 60; ++i)
        enter("c" + std::to_string(i));
    type("partial");

    // The scrollback holds c59 to c10 and the history holds the same commands and older ones. Each
    // must appear once, so the walk has to enter the history at c9: 60 commands of this run and 2
    // of the last.
    std::vector<std::string> expected;
    for (int i = 59; i >= 0; --i)
        expected.push_back("c" + std::to_string(i));
    expected.push_back("run1.b");
    expected.push_back("run1.a");
    EXPECT_EQ(walk(), expected);
    EXPECT_EQ(console->commandLine, "partial") << "Down came all the way back";

    // Step by step over the seam between the scrollback and the history.
    for (int i = 0; i < 51; ++i)
        console->historyBack();
    EXPECT_EQ(console->commandLine, "c9") << "the first of this run's commands past the scrollback";
    console->historyForward();
    EXPECT_EQ(console->commandLine, "c10");
    // Starts from index 50, so twenty steps would lead to 70 if nothing stopped them at 62.
    for (int i = 0; i < 20; ++i)
        console->historyBack();
    EXPECT_EQ(console->commandLine, "run1.a");
    EXPECT_EQ(console->historyIndex, 62) << "stops at the oldest entry";
}

TEST_F(CommandLine, ReverseSearchReachesEarlierRunsInExtendedMode) {
    console->enableExtendedMode();
    enter("triangle.size = 4");
    enter("help");
    restart();
    enter("console.blend = 0.5");
    key(ctrl('r'), KEYMOD_CTRL);
    // Neither the one command of this run nor "help" contains "tri", so the match has to come from
    // the first run.
    type("tri");
    EXPECT_EQ(console->promptText(), "(reverse-i-search)`tri': triangle.size = 4");
    console->processKey(13);
    EXPECT_EQ(CVar("triangle.size", 1.0f).getFloat(), 4.0f);
}

TEST_F(CommandLine, ClassicModeKeepsNoHistoryFile) {
    enter("triangle.size = 2");
    enter("help");
    restart(false);
    EXPECT_FALSE(std::filesystem::exists(kHistoryFile));
    EXPECT_EQ(walk(), std::vector<std::string>{});
    restart(false);
    std::vector<std::string> names;
    // Lists the whole directory and not just the one name, so a temporary or renamed history file
    // would be noticed as well.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"cvar.ini"});
}

TEST_F(CommandLine, TheFileTakesEachEnterRepeatsOnceAndTheNewest1000) {
    console->enableExtendedMode();
    // Only neighbours are merged: the "a" after "b" is stored again, and the two empty lines
    // become a single bare line break.
    for (const char* line : {"a", "a", "b", "a", "", ""})
        enter(line);
    EXPECT_EQ(readFile(kHistoryFile), "a\nb\na\n\n") << "saved at each Enter";

    // Pasted, so that the file is written once and not at 1,005 Enters. The
    // file is appended to, and holds up to twice the newest 1000 before it is
    // compacted: the history it loads is the newest 1000.
    std::string lines;
    for (int i = 0; i < 1005; ++i)
        lines += "n" + std::to_string(i) + "\n";
    console->paste(lines);
    std::string expected = "a\nb\na\n\n";
    // Starts at 5 because n0 to n4 had already fallen out of the newest 1000 when the paste was
    // saved. The lines saved earlier stay in front, as 1,004 entries are still below the 2,000
    // that bring on a compaction.
    for (int i = 5; i < 1005; ++i)
        expected += "n" + std::to_string(i) + "\n";
    // Compared as a bool, so that a failure does not print two texts of a thousand lines each.
    EXPECT_TRUE(readFile(kHistoryFile) == expected);
    restart();
    EXPECT_TRUE(readFile(kHistoryFile) == expected) << "read, and not written back";
    const std::vector<std::string> walked = walk();
    // Must stop the test on failure, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(walked.size(), 1000u);
    EXPECT_EQ(walked.front(), "n1004");
    EXPECT_EQ(walked.back(), "n5");
}

TEST_F(CommandLine, APasteSavesTheHistoryOnce) {
    console->enableExtendedMode();
    console->paste("one\ntwo\nthree");
    EXPECT_EQ(readFile(kHistoryFile), "one\ntwo\n");
    // Types nothing: it runs the "three" that the paste left on the line.
    enter("");
    EXPECT_EQ(readFile(kHistoryFile), "one\ntwo\nthree\n");
}

TEST_F(CommandLine, EveryLineReadsBackByteForByte) {
    console->enableExtendedMode();
    std::vector<std::string> lines = {"back\\slash",       "\\n is not a break", "ends in \\",
                                      "cr\rin the middle", "lf\nin the middle",  "trailing cr\r"};
    std::string all;
    // Bytes 1 to 255 in one line; the zero byte has a line of its own, built with an explicit
    // length because a plain literal would end at it.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    lines.push_back(all);
    lines.push_back(std::string("nul\0byte", 8));
    for (const std::string& line : lines) {
        // Assigned and not typed, because typing would lower the letters and treat some of these
        // bytes as keys.
        console->commandLine = line;
        console->processKey(13);
    }
    const std::string file = readFile(kHistoryFile);
    for (char c : file) // a text-mode read on Windows would end at Ctrl-Z (26)
        ASSERT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n' || c == '\t')
            << static_cast<int>(c);
    restart();
    std::vector<std::string> newestFirst(lines.rbegin(), lines.rend());
    EXPECT_EQ(walk(), newestFirst);
    // Destroys the console that loaded the file, to see that its destructor does not write it back
    // in another form. The pointer is cleared until a new console takes its place for the end of
    // the test.
    delete gConsole;
    console = nullptr;
    EXPECT_EQ(readFile(kHistoryFile), file);
    console = newConsole();
}

TEST_F(CommandLine, DamagedOrOddFilesLoadWhatTheyCan) {
    std::string many;
    for (int i = 0; i < 1500; ++i)
        many += "m" + std::to_string(i) + "\n";
    // A fixed seed, so every run of the test reads the same junk and a failure can be repeated.
    std::mt19937 random(7);
    std::string junk(4096, '\0');
    for (char& c : junk)
        c = static_cast<char>(random());
    const std::string huge(1 << 20, 'h');

    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> walk; // newest first
        std::size_t count;
    };
    // A CR before the line break belongs to the line end and is dropped, while an escaped one is
    // kept as text. "\x" needs two hex digits: "\x7e" becomes "~", but "\x1|", "\xzz" and a final
    // "\x" stay as written. For the many-line and random rows `walk` is left empty, as they are
    // checked by their ends or their size.
    const Case cases[] = {
        {"empty", "", {}, 0},
        {"plain", "a\nb\n", {"b", "a"}, 2},
        {"no final line break", "a\nb", {"b", "a"}, 2},
        {"CR LF line ends", "a\r\nb\r\n", {"b", "a"}, 2},
        {"escapes", "x\\ny\\\\z\\r\n", {"x\ny\\z\r"}, 1},
        {"unknown escape kept", "a\\tb\\\n", {"a\\tb\\"}, 1},
        {"byte escapes", "\\x1A\\x01\\x7e|\\x1|\\xzz\\x\n", {"\x1a\x01~|\\x1|\\xzz\\x"}, 1},
        {"nul bytes", std::string("a\0b\n", 4), {std::string("a\0b", 3)}, 1},
        {"repeats merged", "a\na\na\nb\nb\n", {"b", "a"}, 2},
        {"empty lines", "\n\n\n", {""}, 1},
        {"over the cap: the newest 1000", many, {}, 1000},
        {"random bytes", junk, {}, 0},
        {"a mebibyte line", huge + "\n", {huge}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete gConsole; // the previous console saves its history first
        // Has to come after the delete, since a save by the old console would change the prepared
        // text, and before extended mode is enabled, which loads it.
        writeFile(kHistoryFile, c.file);
        console = newConsole();
        console->enableExtendedMode();
        std::vector<std::string> got = walk();
        // Checks the two ends: of m0 to m1499 the oldest 500 are left out. The random bytes have
        // no fixed expectation beyond loading without trouble and staying within the cap.
        if (c.count == 1000) {
            ASSERT_EQ(got.size(), 1000u);
            EXPECT_EQ(got.front(), "m1499");
            EXPECT_EQ(got.back(), "m500");
        } else if (c.file == junk) {
            EXPECT_LE(got.size(), 1000u);
        } else {
            EXPECT_EQ(got, c.walk);
        }
    }
}

TEST_F(CommandLine, AMissingOrUnreadableFileIsNoError) {
    console->enableExtendedMode();
    EXPECT_EQ(walk(), std::vector<std::string>{});
    delete gConsole;
    std::filesystem::remove(kHistoryFile);
    // A directory under the file's name exists but can be neither read nor written as a file. The
    // file placed inside keeps it from being removed or replaced as an empty directory would be.
    std::filesystem::create_directory(kHistoryFile);
    writeFile(std::string(kHistoryFile) + "/inside", "untouched");
    console = newConsole();
    console->enableExtendedMode();
    // The failed load must not switch the history off: this run can still recall its own commands.
    enter("kept in memory");
    EXPECT_EQ(walk(), std::vector<std::string>{"kept in memory"});
    // Ends the run and so gives the console its last chance to save; the checks below look for a
    // replaced directory, a changed inner file and a leftover temporary file.
    restart();
    EXPECT_TRUE(std::filesystem::is_directory(kHistoryFile));
    EXPECT_EQ(readFile(std::string(kHistoryFile) + "/inside"), "untouched");
    EXPECT_FALSE(std::filesystem::exists(std::string(kHistoryFile) + ".tmp"));
    EXPECT_EQ(walk(), std::vector<std::string>{});
}
