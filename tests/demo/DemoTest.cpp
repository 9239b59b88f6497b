// The GLUT demo as a real program under Xvfb, driven by xdotool (the fixture
// and its rules of waiting are in tests/support/XProgram.h).
#include "XProgram.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace vorlik::test;

namespace {

// What the demo writes to standard output: the four banner texts, nothing else.
const char* const kBanner = "Vorlik GLUT Example App version 0.500000\n"
                            "Written by the vorlik developers\n"
                            "New releases: see the vorlik project's home page\n\n"
                            "PRESS ESCAPE TO EXIT \n"
                            "(console variables are not saved if this is not done)...\n";

const int kBandBottom = 450; // first window row (from the top) below the open band

// The scrollback rows above the prompt (the prompt row also holds the blinking cursor).
const int kTextTop = 5, kTextBottom = 420;

// White text on the command line past "] h", where the cursor of an empty line never is.
int commandLineInk(const Shot& s) {
    return s.count(28, 428, 48, kBandBottom, isWhite);
}

// ---- the fixture ----------------------------------------------------------

class Demo : public XProgramTest {
protected:
    // Starts the demo with these arguments and waits until its console is fully slid in.
    void startDemo(const std::vector<std::string>& options = {}) {
        startProgram(VORLIK_DEMO_PATH, "Vorlik Demo", options);
        waitForOpenBand();
    }
};

std::string records(const std::string& blend, const std::string& size) {
    return "2 console.overlay 0.750000\n2 console.blend " + blend +
           "\n1 console.max_lines 200\n2 triangle.size " + size + "\n";
}

// ---- the tests ------------------------------------------------------------

// Start-up: the banner alone on standard output, the band over the top three
// quarters of the window; Escape saves every variable in registry order
// ("console." shares the branch of "console.overlay", made first) and exits 0.
TEST_F(Demo, StartsOpenWithBannerAndBandAndSavesOnEscape) {
    startDemo();
    Shot s = shot();
    ASSERT_EQ(s.w, kWidth);
    // Right of the text and the triangle nothing else is drawn.
    EXPECT_EQ(s.count(700, 2, 796, kBandBottom - 2, [](Rgb c) { return !isBand(c); }), 0);
    EXPECT_EQ(s.count(700, kBandBottom + 2, 796, kHeight - 2, [](Rgb c) { return !isBlack(c); }),
              0);
    EXPECT_EQ(readFile("demo.out"), kBanner);

    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), records("0.750000", "1.000000"));
    EXPECT_EQ(readFile("demo.out"), kBanner);
}

// "triangle.size = 2" typed at the prompt is saved, loaded by the next start
// (the triangle grows), and saved again unchanged.
TEST_F(Demo, TypedSizeIsSavedAndLoadedOnTheNextStart) {
    startDemo();
    const int sizeOne = closedConsoleCoverage();
    key("grave"); // opens the console and types the backquote
    key("BackSpace");
    type("triangle.size = 2");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    const std::string saved = readFile("cvar.ini");
    EXPECT_EQ(saved, records("0.750000", "2.000000"));

    startDemo();
    EXPECT_EQ(readFile("demo.out"), kBanner);
    const int sizeTwo = closedConsoleCoverage();
    EXPECT_GT(sizeTwo, sizeOne * 2) << "size 1: " << sizeOne << " pixels, size 2: " << sizeTwo;
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), saved);
}

// Closing the window by the window manager (WM_DELETE_WINDOW) deletes the
// console as Escape does: what was set is saved, in both modes, and the
// program ends with status 0.
TEST_F(Demo, ClosingTheWindowSavesAsEscapeDoes) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended mode" : "classic mode");
        std::remove("cvar.ini");
        startDemo(extended ? std::vector<std::string>{"--extended"} : std::vector<std::string>{});
        type("triangle.size = 3");
        key("Return");
        ASSERT_TRUE(requestWindowClose(display, std::stoul(window)));
        EXPECT_EQ(exitStatus(), 0);
        const std::string saved = readFile("cvar.ini");
        EXPECT_NE(saved.find("2 triangle.size 3.000000\n"), std::string::npos) << saved;
        if (!extended) {
            EXPECT_EQ(saved, records("0.750000", "3.000000"));
            EXPECT_EQ(readFile("demo.out"), kBanner); // its words of old, byte for byte
        } else {
            EXPECT_NE(readFile("demo.out").find("saved when you press Escape or close the window"),
                      std::string::npos)
                << readFile("demo.out");
        }
    }
}

// With the console closed, typed keys are dropped (the Backspace would remove
// the backquote the closing key left if it were not), yet Escape still saves.
TEST_F(Demo, EscapeWithTheConsoleClosedStillSaves) {
    startDemo();
    closedConsoleCoverage();
    key("BackSpace");
    type("triangle.size = 3");
    key("Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), records("0.750000", "1.000000"));
}

// Tab completes to the common prefix ("con" -> "console.") and to a whole name,
// Backspace removes the last character, Up walks back through the commands.
// The tilde is typed like any character, it does not close the console.
TEST_F(Demo, TabBackspaceAndHistoryEditTheCommandLine) {
    startDemo();
    type("~");
    key("BackSpace");
    type("con");
    key("Tab");
    type("blend = 0.5");
    key("Return");
    type("tri");
    key("Tab");
    type(" = 55");
    key("BackSpace Return");
    type("triangle.size = 9");
    key("Return Up Up Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), records("0.500000", "5.000000"));
}

// The first Up brings back "help"; left-button drags of more than a pixel per
// motion event scroll the text, right-button drags and one-pixel steps do not.
TEST_F(Demo, UpRecallsHelpAndOnlyLeftButtonDragsScroll) {
    startDemo();
    const Shot before = shot();
    EXPECT_EQ(commandLineInk(before), 0);

    drag(3, 20, 6);
    key("Up"); // the marker: "help" on the command line
    const Shot recalled =
        waitFor("\"help\" recalled", [](const Shot& s) { return commandLineInk(s) > 10; });
    EXPECT_TRUE(recalled.sameRows(before, kTextTop, kTextBottom)) << "a right-button drag scrolled";

    drag(1, 1, 30);
    key("Down"); // the marker: the empty command line again
    const Shot back =
        waitFor("the command line emptied", [](const Shot& s) { return commandLineInk(s) == 0; });
    EXPECT_TRUE(back.sameRows(before, kTextTop, kTextBottom)) << "one-pixel steps scrolled";

    drag(1, 20, 6);
    waitFor("the text scrolled",
            [&](const Shot& s) { return !s.sameRows(before, kTextTop, kTextBottom); });

    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// ---- editing keys, the clipboard, paging, the history of earlier runs ----

// Each edit ends in an assignment whose value "cvar.ini" then holds: Home,
// Left and Delete, Ctrl-W in the first run; Ctrl-U, Ctrl-K and Ctrl-Y in the second.
TEST_F(Demo, EditingKeysEndInAssignmentsThatAreSaved) {
    startDemo();
    type(" = 0.25"); // a small triangle: a large one would hide the band's colour
    key("Home");
    type("triangle.size");
    key("Return");
    type("console.max_lines = 1500");
    key("Left Left Delete Return");         // "1500" less its first 0
    type("console.overlay = 0.8 and more"); // the blend stays: the next start looks for its colour
    key("ctrl+w ctrl+w Return");
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.800000\n2 console.blend 0.750000\n"
                                    "1 console.max_lines 150\n2 triangle.size 0.250000\n");

    startDemo();
    type("nonsense");
    key("ctrl+u");
    type("triangle.size = 0.5 trailing");
    key("Left Left Left Left Left Left Left Left Left ctrl+k Return");
    type("0.125");
    key("ctrl+u");
    type("console.blend = ");
    key("ctrl+y Return");
    type("console.max_lines = 120");
    key("ctrl+a ctrl+k ctrl+y Return"); // killed whole and yanked back
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.800000\n2 console.blend 0.125000\n"
                                    "1 console.max_lines 120\n2 triangle.size 0.500000\n");
}

// Word moves with Ctrl and Alt, GLUT's modifiers, each ending in a saved assignment.
TEST_F(Demo, WordMovesEndInAssignmentsThatAreSaved) {
    startDemo();
    type("triangle.size 0.75");
    key("ctrl+Left ctrl+Left"); // before "0"
    type("= ");
    key("Return");
    type("console.blend 0.25");
    key("alt+b alt+b");
    type("= ");
    key("Return");
    type("x console.max_lines = 33");
    key("Home alt+f BackSpace Return"); // the "x" gone
    type("console.overlay = 0.7");
    key("Home");
    type("junk ");
    key("Home ctrl+Right Right ctrl+w Return"); // "junk " gone
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.700000\n2 console.blend 0.250000\n"
                                    "1 console.max_lines 33\n2 triangle.size 0.750000\n");
}

// Text that xclip puts on the CLIPBOARD: Ctrl-V pastes two lines, which both
// run; Shift-Insert pastes a line without a break, which Enter then runs.
TEST_F(Demo, CtrlVAndShiftInsertPasteTheClipboard) {
    startDemo();
    writeFile("two-lines", "triangle.size = 6\nconsole.max_lines = 90\n");
    // xclip stays behind to serve the selection, holding none of the test's output.
    ASSERT_EQ(std::system("xclip -selection clipboard -i two-lines </dev/null >/dev/null 2>&1"), 0);
    key("ctrl+v");
    writeFile("one-line", "console.blend = 0.375");
    ASSERT_EQ(std::system("xclip -selection clipboard -i one-line </dev/null >/dev/null 2>&1"), 0);
    key("shift+Insert Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.750000\n2 console.blend 0.375000\n"
                                    "1 console.max_lines 90\n2 triangle.size 6.000000\n");
}

// Page Up and the wheel bring older text into the band; Ctrl-End brings the
// newest back, row for row as it was.
TEST_F(Demo, PageUpAndTheWheelScrollCtrlEndComesBack) {
    startDemo();
    // Thirty lines that differ, so that a scroll of three rows shows too.
    for (int i = 1; i <= 30; ++i) {
        type("add " + std::to_string(i * 111));
        key("Return");
    }
    // The marker that all before it has run: the error line of a command that
    // does not exist (a typed marker would look like the lines typed before it).
    type("no.such.name");
    key("Return");
    const Shot newest = waitFor("the marker's error line", [](const Shot& s) {
        return s.count(0, kTextTop, 200, kBandBottom, isError) > 10; // left of the triangle
    });
    key("Prior");
    Shot paged = waitFor("Page Up scrolled the text",
                         [&](const Shot& s) { return !s.sameRows(newest, kTextTop, kTextBottom); });
    EXPECT_GT(paged.count(0, kTextTop, kWidth, kTextBottom, isDrawn), 0);
    key("ctrl+End");
    waitFor("Ctrl-End brought the newest lines back",
            [&](const Shot& s) { return s.sameRows(newest, kTextTop, kTextBottom); });
    xdo("mousemove --window " + window + " 400 200 click 4");
    waitFor("the wheel scrolled the text",
            [&](const Shot& s) { return !s.sameRows(newest, kTextTop, kTextBottom); });
    xdo("click 5");
    waitFor("the wheel came back",
            [&](const Shot& s) { return s.sameRows(newest, kTextTop, kTextBottom); });
    xdo("click 4 click 4");
    waitFor("the wheel scrolled the text again",
            [&](const Shot& s) { return !s.sameRows(newest, kTextTop, kTextBottom); });
    key("ctrl+End");
    waitFor("Ctrl-End brought the newest lines back",
            [&](const Shot& s) { return s.sameRows(newest, kTextTop, kTextBottom); });
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// With --extended the GLUT backend applies the console's rules: the backquote
// toggles and is not typed (in classic mode the demo types the one that opens), the tilde
// is typed, and Escape, which the console leaves, still reaches the demo.
TEST_F(Demo, ExtendedBackquoteIsNotTyped) {
    startDemo({"--extended"});
    key("grave grave");
    type("~");
    key("BackSpace");
    type("triangle.size = 4");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_NE(readFile("cvar.ini").find("2 triangle.size 4.000000\n"), std::string::npos)
        << readFile("cvar.ini");
    EXPECT_EQ(readFile("console_history.txt"), "triangle.size = 4\n"); // start-up text stays out
}

// With --extended the backend's clipboard keys reach the same CLIPBOARD, and
// its left-button drag and wheel scroll as the demo's do in classic mode.
TEST_F(Demo, ExtendedPastesTheClipboardAndScrolls) {
    startDemo({"--extended"});
    writeFile("two-lines", "triangle.size = 6\nconsole.max_lines = 90\n");
    ASSERT_EQ(std::system("xclip -selection clipboard -i two-lines </dev/null >/dev/null 2>&1"), 0);
    key("ctrl+v");
    writeFile("one-line", "console.blend = 0.375");
    ASSERT_EQ(std::system("xclip -selection clipboard -i one-line </dev/null >/dev/null 2>&1"), 0);
    key("shift+Insert Return");
    const Shot before = shot();
    drag(1, 10, 8); // eighty pixels down: older text
    waitFor("the text dragged down", [&](const Shot& s) {
        return !s.sameRows(before, kTextTop, kTextBottom);
    });
    key("ctrl+End Escape");
    ASSERT_EQ(exitStatus(), 0);
    const std::string saved = readFile("cvar.ini");
    for (const char* record : {"2 console.blend 0.375000\n", "1 console.max_lines 90\n",
                               "2 triangle.size 6.000000\n"})
        EXPECT_NE(saved.find(record), std::string::npos) << record << " in\n" << saved;
}

// With --extended, Ctrl-R and Up reach the commands typed in the previous run.
TEST_F(Demo, CtrlRAndUpFindThePreviousRunsCommands) {
    startDemo({"--extended"});
    for (const char* line : {"triangle.size = 7", "console.max_lines = 77", "triangle.size = 1",
                             "console.max_lines = 200"}) {
        type(line);
        key("Return");
    }
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("console_history.txt"),
              "triangle.size = 7\nconsole.max_lines = 77\ntriangle.size = 1\n"
              "console.max_lines = 200\n");

    startDemo({"--extended"});
    key("ctrl+r");
    type("= 7");
    key("Return"); // runs "console.max_lines = 77", the newest holding "= 7"
    // Up: this run's command (the start-up help is none), then the last run's,
    // newest first.
    key("Up Up Up Up Up Return"); // "triangle.size = 7"
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    // Extended mode's own variables stand after "console.overlay"; the string
    // variable the extended demo declares comes after the numbers.
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.750000\n1 console.log 0\n"
                                    "1 console.font_size 12\n2 console.blend 0.750000\n"
                                    "1 console.max_lines 77\n2 triangle.size 7.000000\n"
                                    "4 player.name Player\\20One\n");
}

} // namespace
