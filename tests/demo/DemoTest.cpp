// The GLUT demo as a real program under Xvfb, driven by xdotool (the fixture
// and its rules of waiting are in tests/support/XProgram.h).
#include "XProgram.h"

#include <fstream>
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

// GLUT ends the process when the window is closed: the console is never
// deleted, so nothing is saved.
TEST_F(Demo, ClosingTheWindowWritesNoCvarIni) {
    startDemo();
    type("triangle.size = 3");
    key("Return");
    ASSERT_TRUE(requestWindowClose(display, std::stoul(window)));
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_FALSE(std::ifstream("cvar.ini").good());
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

} // namespace
