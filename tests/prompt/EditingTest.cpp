// Keys, history browsing, scrolling and the open/close toggle.
#include "ConsoleFixture.h"

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

// Drives the console through single characters and direct calls to its history, scroll and toggle
// methods, then checks the public fields they change. Browsing walks the scrollback lines that are
// commands, so the tests mix run with addLine(LINE_TEXT) to show that plain output is skipped. A
// historyIndex of 0 means the line is being edited, and n means the nth newest command is shown.
// savedLine holds the partial line that Down brings back at the end of a browse.
class Editing : public ConsoleTest {};

TEST_F(Editing, KeysEditTheCommandLine) {
    struct Case {
        const char* what;
        std::string start;
        std::string keys;
        std::string after;
    };
    // In the "past the start" case two backspaces empty "ab", the third finds nothing to remove,
    // and the c lands on an empty line. Where char is signed the bytes above 127 are negative, so
    // lowering must let them through unchanged.
    const Case cases[] = {
        {"letters", "", "abc", "abc"},
        {"upper case is lowered", "", "AbZ", "abz"},
        {"digits and punctuation unchanged", "", "09 .=~`[]{}!@#$%^&*()_+-",
         "09 .=~`[]{}!@#$%^&*()_+-"},
        {"bytes above 127 unchanged", "", "\x80\xC4\xFF", "\x80\xC4\xFF"},
        {"line feed is appended", "a", "\nb", "a\nb"},
        {"other control characters are appended", "", "\x01\x1b\x7f", "\x01\x1b\x7f"},
        {"backspace removes the last character", "abc", "\b", "ab"},
        {"backspace on an empty line", "", "\b\b", ""},
        {"backspace past the start", "ab", "\b\b\bc", "c"},
        {"tab with nothing to complete", "zzz", "\t", "zzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console->commandLine = c.start;
        // The empty vector demands that editing adds nothing to the scrollback, not even a Tab
        // that finds no match.
        EXPECT_EQ(linesAddedBy([&] { type(c.keys); }), std::vector<ConsoleLine>{});
        EXPECT_EQ(console->commandLine, c.after);
    }
}

TEST_F(Editing, EnterExecutesTheLineAndEmptiesIt) {
    type("NoSuch");
    // 13 is the carriage return, which executes; a line feed (10) is just appended, as the table
    // above shows. The echo comes before the output and reads "nosuch" because the letters were
    // lowered as they were typed.
    EXPECT_EQ(linesAddedBy([this] { console->processKey(13); }),
              (std::vector<ConsoleLine>{
                  {"nosuch", LINE_COMMAND | LINE_HIDDEN},
                  {"Syntax Error: invalid command/function ('help' for help)", LINE_ERROR}}));
    EXPECT_EQ(console->commandLine, "");
}

TEST_F(Editing, EnterAndAppendedCharactersEndBrowsingAndScrolling) {
    struct Case {
        char key;
        bool resets;
    };
    const Case cases[] = {
        {13, true}, {'a', true}, {'A', true}, {'\n', true}, {'\xE9', true}, {8, false}, {9, false},
    };
    // One command has to exist, or historyBack would leave the index at 0 and the cases that
    // expect 1 could not hold.
    run("first");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key)));
        console->commandLine = "partial";
        // Backspace leaves the index at 1, so the Tab case after it would otherwise start in the
        // middle of a browse, where historyBack does not save "partial" afresh.
        console->historyIndex = 0;
        console->historyBack();
        console->scrollUp(25);
        // Read back rather than assumed to be 25: the backspace case keeps its offset, so the Tab
        // case starts from 25 and reaches 50.
        int scroll = console->scrollOffset;
        console->processKey(c.key);
        EXPECT_EQ(console->historyIndex, c.resets ? 0 : 1);
        EXPECT_EQ(console->scrollOffset, c.resets ? 0 : scroll);
        EXPECT_EQ(console->savedLine, "partial") << "no key changes the saved line";
    }
}

TEST_F(Editing, UpAndDownWalkTheCommandsAndStopAtTheOldest) {
    run("older");
    run("newer");
    // Newer than both commands, so the first Up has to pass over it to reach "newer".
    console->addLine("output between", LINE_TEXT);
    type("part");

    struct Step {
        bool up;
        const char* line;
        int index;
    };
    const Step steps[] = {
        {true, "newer", 1},  // the newest command
        {true, "older", 2},  // the next older one
        {true, "older", 2},  // the oldest stays, and so does the index
        {true, "older", 2},  // however often
        {false, "newer", 1}, // Down shows the newer one at once
        {false, "part", 0},  // and then the partial line
        {false, "part", 0},  // Down while editing does nothing
        {true, "newer", 1},  // a new browse starts at the newest
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        if (s.up)
            console->historyBack();
        else
            console->historyForward();
        EXPECT_EQ(console->commandLine, s.line);
        EXPECT_EQ(console->historyIndex, s.index);
    }
    EXPECT_EQ(console->savedLine, "part");
}

TEST_F(Editing, UpWithNoCommandLeavesTheLine) {
    console->addLine("not a command", LINE_TEXT);
    type("typed");
    console->historyBack();
    EXPECT_EQ(console->commandLine, "typed");
    EXPECT_EQ(console->historyIndex, 0);
    // No browse was started, so Down must not replace the typed line with a saved one.
    console->historyForward();
    EXPECT_EQ(console->commandLine, "typed");
    EXPECT_EQ(console->historyIndex, 0);
}

TEST_F(Editing, AnEmptyExecutedLineIsAHistoryEntry) {
    run("before");
    console->processKey(13);
    type("x");
    // The first Up must show the empty entry; if empty lines were left out of the history,
    // "before" would appear already here.
    console->historyBack();
    EXPECT_EQ(console->commandLine, "");
    console->historyBack();
    EXPECT_EQ(console->commandLine, "before");
}

TEST_F(Editing, TypingWhileBrowsingEndsBrowsing) {
    run("older");
    run("newer");
    type("part");
    console->historyBack();
    console->historyBack();
    // The X is lowered and appended to the recalled "older", and the result becomes the line being
    // edited at index 0. The earlier partial line "part" is given up: the next Up saves "olderx"
    // over it.
    type("X");
    EXPECT_EQ(console->commandLine, "olderx");
    EXPECT_EQ(console->historyIndex, 0);

    console->historyBack(); // a new browse saves the edited line
    EXPECT_EQ(console->savedLine, "olderx");
    EXPECT_EQ(console->commandLine, "newer");
    console->historyForward();
    EXPECT_EQ(console->commandLine, "olderx");
}

TEST_F(Editing, BackspaceWhileBrowsingKeepsBrowsing) {
    run("older");
    run("newer");
    type("part");
    console->historyBack();
    console->historyBack();
    // Only the shown copy is shortened. The index stays at 2, so Down goes on to entry 1 and the
    // edit is dropped.
    console->processKey(8);
    EXPECT_EQ(console->commandLine, "olde");
    EXPECT_EQ(console->historyIndex, 2);
    console->historyForward();
    EXPECT_EQ(console->commandLine, "newer");
    console->processKey(8);
    console->historyForward();
    EXPECT_EQ(console->commandLine, "part");
    EXPECT_EQ(console->historyIndex, 0);
}

TEST_F(Editing, ACommandPushedOutOfTheScrollbackIsUnreachable) {
    run("gone"); // its echo and its error line
    // The two lines from run and these 98 make exactly 100, the most the scrollback keeps, with
    // the echo of "gone" as the oldest.
    for (int i = 0; i < 98; ++i)
        console->addLine("filler", LINE_TEXT);
    console->historyBack();
    EXPECT_EQ(console->commandLine, "gone") << "still the oldest of 100 lines";
    console->historyForward();

    console->addLine("filler", LINE_TEXT);
    console->commandLine = "typed";
    console->historyBack();
    EXPECT_EQ(console->commandLine, "typed");
    EXPECT_EQ(console->historyIndex, 0);
    EXPECT_EQ(console->historyLine(1), "typed") << "no command left: the line itself";
}

TEST_F(Editing, HistoryLineCountsCommandsNewestFirst) {
    run("one");
    console->addLine("two", LINE_TEXT);
    run("three");
    console->commandLine = "current";
    // Zero, a negative number and a number past the oldest command all fall back to the current
    // line. "two" is plain text and takes no number, so 2 is already "one".
    EXPECT_EQ(console->historyLine(0), "current");
    EXPECT_EQ(console->historyLine(-1), "current");
    EXPECT_EQ(console->historyLine(1), "three");
    EXPECT_EQ(console->historyLine(2), "one");
    EXPECT_EQ(console->historyLine(3), "current");
}

TEST_F(Editing, ScrollingWhileOpen) {
    console->scrollUp(30);
    EXPECT_EQ(console->scrollOffset, 30);
    console->scrollUp(1000);
    EXPECT_EQ(console->scrollOffset, 1030) << "no upper bound";
    console->scrollDown(1010);
    EXPECT_EQ(console->scrollOffset, 20);
    console->scrollDown(50);
    EXPECT_EQ(console->scrollOffset, 0) << "clamped at the newest line";
}

TEST_F(Editing, ScrollingAClosedConsoleChangesNothing) {
    // Scrolled while still open, so there is an offset to keep: closing must not reset it, and the
    // later scrollDown(100) would bring it to 0 if a closed console scrolled.
    console->scrollUp(40);
    console->toggle();
    ASSERT_FALSE(console->open);
    console->scrollUp(30);
    EXPECT_EQ(console->scrollOffset, 40);
    console->scrollDown(10);
    EXPECT_EQ(console->scrollOffset, 40);
    console->scrollDown(100);
    EXPECT_EQ(console->scrollOffset, 40);
}

TEST_F(Editing, HistoryWorksWhileClosed) {
    run("cmd");
    console->toggle();
    // Unlike scrolling, browsing does not depend on the console being open. The line was empty
    // after run, so Down returns to "".
    console->historyBack();
    EXPECT_EQ(console->commandLine, "cmd");
    console->historyForward();
    EXPECT_EQ(console->commandLine, "");
}

TEST_F(Editing, ToggleTwiceShowsAgainWithTheSlideRestarted) {
    FakeClock clock;
    // Closing and opening again leaves the console open, with a slide started on the fake clock.
    console->toggle();
    console->toggle();
    clock.advance(5.0);
    // Called for its side effect: sliding is cleared when the height is asked for, not by the
    // passing of time alone.
    console->height(); // the slide-in has run out
    ASSERT_FALSE(console->sliding);

    console->toggle();
    EXPECT_FALSE(console->open);
    EXPECT_TRUE(console->sliding) << "closing sets it too";
    clock.advance(0.5);
    // Counted from the closing toggle; a timer that had not been restarted would read 5.5.
    EXPECT_DOUBLE_EQ(console->slideTimer.elapsed(), 0.5);

    console->toggle();
    EXPECT_TRUE(console->open);
    EXPECT_TRUE(console->sliding);
    // A different step from the 0.5 above, so a timer left running would show 0.75 and be told
    // apart from a restarted one.
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(console->slideTimer.elapsed(), 0.25) << "the second toggle restarted it";
}
