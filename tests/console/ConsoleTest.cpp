// The console object: construction, destruction, the scrollback and printing.
#include "ConsoleFixture.h"
#include "OffscreenGL.h"

#include <vorlik/CVarTrie.h>

#include <string>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Compares with EXPECT_FLOAT_EQ, so rounding in the last bits passes. A mismatch is reported
// without ending the test, so the remaining colours are still checked.
void expectColor(const ConsoleColor& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

// A text of `n` characters in which every position differs from its
// neighbours, so a cut at the wrong place shows.
std::string pattern(std::size_t n) {
    std::string text;
    // The letters repeat every 26 positions: index 1022 gives 'i' (1022 % 26 = 8) and index 1023
    // gives 'j', so a text cut one character too late ends in a different letter as well as being
    // longer.
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

// Based on GLTest rather than ConsoleTest because each test here makes a console with arguments of
// its own. No fixture deletes that console, so each test must end with delete gConsole.
class Construction : public GLTest {};

TEST_F(Construction, StartsOpenAndSlidingWithItsDefaults) {
    Console* console = new Console(nullptr, nullptr, 12, 0.75f);
    EXPECT_EQ(gConsole, console);
    EXPECT_TRUE(console->open);
    EXPECT_TRUE(console->sliding);
    EXPECT_EQ(console->fontSize, 12);
    EXPECT_NE(console->font, nullptr);
    EXPECT_EQ(console->scrollOffset, 0);
    EXPECT_EQ(console->historyIndex, 0);
    EXPECT_EQ(console->commandLine, "");
    EXPECT_EQ(console->savedLine, "");
    EXPECT_TRUE(console->scrollback.empty());
    // ASSERT rather than EXPECT: the cells are dereferenced just below, and a null one would crash
    // the whole test program instead of failing this test.
    ASSERT_NE(console->windowWidth, nullptr);
    ASSERT_NE(console->windowHeight, nullptr);
    EXPECT_EQ(*console->windowWidth, kWidth);
    EXPECT_EQ(*console->windowHeight, kHeight);
    expectColor(console->textColor, 1.0f, 1.0f, 0.25f);
    expectColor(console->commandColor, 1.0f, 1.0f, 1.0f);
    expectColor(console->functionColor, 0.25f, 1.0f, 0.25f);
    expectColor(console->errorColor, 1.0f, 0.5f, 0.25f);

    // The overlay handle is bound to the registered variable. Its value is the
    // default unless an earlier test of this process changed it; the test of a
    // saved overlay puts 0.75 back.
    EXPECT_TRUE(console->overlay.bound);
    EXPECT_EQ(console->overlay.name, "console.overlay");
    EXPECT_EQ(console->overlay.type, CVAR_FLOAT);
    EXPECT_FLOAT_EQ(console->overlay.getFloat(), 0.75f);
    TrieNode* leaf = gCVarTrie.findLeaf("console.overlay");
    ASSERT_NE(leaf, nullptr);
    // Compares pointers, not numbers: the handle and the registry must share one value cell, so
    // that a change made through either is seen by the other.
    EXPECT_EQ(leaf->cvar->value, console->overlay.value);

    for (const char* name : {"help", "exit", "quit"}) { // "add" is the demo's
        SCOPED_TRACE(name);
        TrieNode* function = gCVarTrie.findLeaf(name);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->cvar->type, CVAR_FUNCTION);
    }
    delete gConsole;
}

TEST_F(Construction, SavedOverlayReplacesTheDefault) {
    // Must be written before the console is made, since the constructor reads it. The saved 0.5
    // differs from the 0.75 passed in, which shows which of the two won.
    writeFile("cvar.ini", "2 console.overlay 0.500000\n");
    new Console(nullptr, nullptr, 12, 0.75f);
    EXPECT_FLOAT_EQ(gConsole->overlay.getFloat(), 0.5f);
    // Goes through gConsole, so it has to come before the delete. Other tests in this process
    // expect 0.75 and would fail on a leftover 0.5.
    gConsole->overlay.value->f = 0.75f; // the registry outlives this test
    delete gConsole;
}

TEST_F(Construction, FontSizeBelowOneUsesOne) {
    new Console(nullptr, nullptr, 0, 0.75f);
    EXPECT_EQ(gConsole->fontSize, 1);
    delete gConsole;
}

TEST_F(Construction, WidthWithoutHeightUsesCellsOfItsOwnFromTheViewport) {
    glViewport(0, 0, 320, 240);
    // A value unlike the viewport's 320, so the checks can tell a width taken from this cell from
    // one read from the viewport. It must also still be 1234 at the end: the console may not write
    // to a cell it declined.
    int width = 1234;
    new Console(&width, nullptr, 12, 0.75f);
    EXPECT_NE(gConsole->windowWidth, &width);
    EXPECT_EQ(*gConsole->windowWidth, 320);
    EXPECT_EQ(*gConsole->windowHeight, 240);
    EXPECT_EQ(width, 1234);
    delete gConsole;
}

TEST_F(Construction, HostCellsAreUsedAndNotFreed) {
    // Stack cells: freeing them in the destructor is caught by AddressSanitizer.
    int width = 640, height = 480;
    new Console(&width, &height, 12, 0.75f);
    EXPECT_EQ(gConsole->windowWidth, &width);
    EXPECT_EQ(gConsole->windowHeight, &height);
    delete gConsole;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(Construction, DestructionWritesCvarIniAndClearsTheGlobal) {
    new Console(nullptr, nullptr, 12, 0.75f);
    // Declared after the console exists and still expected in the file, because the variables are
    // written out at destruction.
    CVar saved("console.test.saved", 42);
    // Nothing is saved while the console lives; the file gets its text only from the delete below.
    EXPECT_EQ(readFile("cvar.ini"), "");
    delete gConsole;
    EXPECT_EQ(gConsole, nullptr);
    std::string ini = readFile("cvar.ini");
    EXPECT_NE(ini.find("2 console.overlay 0.750000\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("1 console.test.saved 42\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("help"), std::string::npos) << "functions are never saved";
}

class Scrollback : public ConsoleTest {};

TEST_F(Scrollback, KeepsTheNewestHundredLinesHiddenOnesIncluded) {
    // This line and the 99 from the loop make exactly 100, so the scrollback is full and nothing
    // has been dropped yet.
    console->addLine("oldest", LINE_TEXT);
    for (int i = 1; i < 100; ++i)
        console->addLine(std::to_string(i).c_str(), i % 2 ? LINE_COMMAND | LINE_HIDDEN : LINE_TEXT);
    ASSERT_EQ(console->scrollback.size(), 100u);
    EXPECT_EQ(console->scrollback.back().text, "oldest");

    // The 101st line pushes out "oldest", leaving "1" at the back. That line is itself hidden (1
    // is odd), so hidden lines take up room in the hundred just as drawn ones do.
    console->addLine("newest", LINE_ERROR);
    ASSERT_EQ(console->scrollback.size(), 100u);
    EXPECT_EQ(console->scrollback.front(), (ConsoleLine{"newest", LINE_ERROR}));
    EXPECT_EQ(console->scrollback[1], (ConsoleLine{"99", LINE_COMMAND | LINE_HIDDEN}));
    EXPECT_EQ(console->scrollback.back().text, "1") << "the oldest line is the one dropped";

    console->addLine("", LINE_TEXT);
    EXPECT_EQ(console->scrollback.size(), 100u);
    EXPECT_EQ(console->scrollback.front(), (ConsoleLine{"", LINE_TEXT}))
        << "an empty text is a line of its own";
}

TEST_F(Scrollback, PrintMakesExactlyOneTextLine) {
    struct Case {
        const char* what;
        std::function<void()> action;
        std::vector<ConsoleLine> lines;
    };
    // Through member pointers: a null format is what is tested, and the format
    // check of the compiler would object to it in a direct call.
    void (Console::*print)(const char*, ...) = &Console::print;
    void (Console::*printBoth)(const char*, ...) = &Console::printBoth;
    Console* out = console;
    const std::string long1500 = pattern(1500);
    // The lambdas capture by reference, so the pointers and long1500 above must stay in scope
    // until the loop has run them. An empty list of lines means that the call adds nothing at all.
    const Case cases[] = {
        {"null format", [&] { (out->*print)(nullptr); }, {}},
        {"plain", [&] { out->print("hello"); }, {{"hello", LINE_TEXT}}},
        {"empty", [&] { out->print("%s", ""); }, {{"", LINE_TEXT}}},
        {"newline inside", [&] { out->print("one\ntwo"); }, {{"one\ntwo", LINE_TEXT}}},
        {"trailing newline", [&] { out->print("%d\n", 7); }, {{"7\n", LINE_TEXT}}},
        {"conversions",
         [&] { out->print("%s=%d %f", "x", -3, 0.5); },
         {{"x=-3 0.500000", LINE_TEXT}}},
        {"percent in an argument", [&] { out->print("%s", "50%s%n"); }, {{"50%s%n", LINE_TEXT}}},
        {"1500 characters cut to 1023",
         [&] { out->print("%s", long1500.c_str()); },
         {{long1500.substr(0, 1023), LINE_TEXT}}},
        {"printBoth null format", [&] { (out->*printBoth)(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the number of lines, their texts and their flags together, so a newline that
        // split a text in two would fail here.
        EXPECT_EQ(linesAddedBy(c.action), c.lines);
    }
}

TEST_F(Scrollback, PrintBothWritesTheSameTextToStandardOutput) {
    struct Case {
        const char* what;
        std::string argument; // printed with "%s"
        std::string expected;
    };
    const std::string long1500 = pattern(1500);
    // Each argument goes through "%s" once. Were the result formatted a second time, "%%" would
    // shrink to "%" and "%s" would read an argument that was never passed.
    const Case cases[] = {
        {"short, no newline added", "banner", "banner"},
        {"percent signs pass unchanged", "100% %s %n %%", "100% %s %n %%"},
        {"1500 characters cut to 1023", long1500, long1500.substr(0, 1023)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        std::vector<ConsoleLine> lines =
            linesAddedBy([&] { console->printBoth("%s", c.argument.c_str()); });
        // Ends the capture before anything is compared, so a failure message reaches the real
        // output instead of being swallowed.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
        EXPECT_EQ(lines, (std::vector<ConsoleLine>{{c.expected, LINE_TEXT}}));
    }

    testing::internal::CaptureStdout();
    // Here the format itself has conversions: "%d%%" with 50 gives "50%". The trailing newline is
    // kept in both places and does not start a second line in the scrollback.
    console->printBoth("%d%% done\n", 50);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "50% done\n");
    EXPECT_EQ(console->scrollback.front(), (ConsoleLine{"50% done\n", LINE_TEXT}));
}
