// The command language: show, assign, call, and every error line.
#include "ConsoleFixture.h"

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Which of these three a bad line gets depends on its separators: an "=" anywhere gives the
// assignment error, otherwise a space gives the function error, and a line with neither gives the
// command error. So "nosuch", "nosuch arg" and "nosuch = 5" each fail with a different text.
const char* const kInvalidCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* const kInvalidFunction = "Syntax Error: invalid function name ('help' for help)";
const char* const kInvalidAssignment = "Syntax Error: invalid assignment ('help' for help)";

// Holds the marker "not called" until a recorder overwrites it, so a call with no arguments (an
// empty vector) can be told from no call at all.
std::vector<std::string> gArgs; // what it.rec was called with
int gCalls = 0;

// Copies the arguments, because the tests compare them after the command has finished. Returning
// "" reports success, so a call adds no line after the echo.
const char* recordFunction(std::vector<std::string>* args) {
    gArgs = *args;
    ++gCalls;
    return "";
}

// Prints before it returns its error, which lets the tests pin the order: the function's own
// output comes first, then the "Function 'it.fail' Error: ..." line built from the returned text.
const char* failingFunction(std::vector<std::string>* args) {
    gArgs = *args;
    ++gCalls;
    gConsole->print("failing now");
    return "it broke";
}

// The returned text holds printf conversions and must reach the scrollback unchanged; used as a
// format string, "%s%n" would read and write through arguments that don't exist.
const char* percentErrorFunction(std::vector<std::string>*) {
    return "%s%n at 100%";
}

ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}
ConsoleLine error(const std::string& t) {
    return {t, LINE_ERROR};
}

} // namespace

// Variables and functions of these tests, their values set anew for each test.
class Interpreter : public ConsoleTest {
protected:
    // The values are written straight into the variables, not through a command line, so the
    // starting point of 7 and 0.75 doesn't depend on the parser under test. The recorders are
    // reset too, as they are globals that outlive each fixture.
    void SetUp() override {
        ConsoleTest::SetUp();
        count.value->i = 7;
        ratio.value->f = 0.75f;
        gArgs = {"not called"};
        gCalls = 0;
    }

    CVar count{"it.count", 7};
    CVar ratio{"it.ratio", 0.75f};
    // A name with conversions in it, to show that names as well as values are printed literally.
    CVar percentName{"it.pct%s%n", 3};
    CVar rec{"it.rec", recordFunction};
    CVar fail{"it.fail", failingFunction};
    CVar percentError{"it.pcterr", percentErrorFunction};
};

TEST_F(Interpreter, CommandLinesGiveTheirLines) {
    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines; // after the echo
        // Both variables are checked after every line, including lines that name just one or
        // neither, so an assignment that reaches the wrong variable fails. A refused line has the
        // starting values here.
        int countAfter;                 // it.count afterwards
        float ratioAfter;               // it.ratio afterwards
    };
    // The first "=" splits the line, and then the first word of each side counts. In "it.count = 5
    // =6" the right side is " 5 =6", whose first word "5" is a number; in "it.count = 5=6" the
    // first word is "5=6", which is refused. 99999999999 is beyond a 32-bit int, and 1e99 beyond
    // the largest float, about 3.4e38.
    const Case cases[] = {
        // A name alone shows it; the whole line must be the name.
        {"it.count", {text("it.count: 7")}, 7, 0.75f},
        {"it.ratio", {text("it.ratio: 0.750000")}, 7, 0.75f},
        {"it.pct%s%n", {text("it.pct%s%n: 3")}, 7, 0.75f},
        {"it.count ", {error(kInvalidFunction)}, 7, 0.75f},
        {" it.count", {error(kInvalidFunction)}, 7, 0.75f},
        {"it.count\t", {error(kInvalidCommand)}, 7, 0.75f}, // a tab is no separator
        {"", {error(kInvalidCommand)}, 7, 0.75f},
        {"nosuch", {error(kInvalidCommand)}, 7, 0.75f},
        {"it.coun", {error(kInvalidCommand)}, 7, 0.75f},
        {"nosuch arg", {error(kInvalidFunction)}, 7, 0.75f},
        {"it.ratio 1", {error(kInvalidFunction)}, 7, 0.75f},
        {"%s%s%n", {error(kInvalidCommand)}, 7, 0.75f},
        {"%s %n", {error(kInvalidFunction)}, 7, 0.75f},

        // Assignment: first word each side of the first "=".
        {"it.count = 12", {text("it.count: 12")}, 12, 0.75f},
        {"it.count=12", {text("it.count: 12")}, 12, 0.75f},
        {"   it.count   =   -13   ", {text("it.count: -13")}, -13, 0.75f},
        {"it.count = 14 15", {text("it.count: 14")}, 14, 0.75f},
        {"it.count extra = 16", {text("it.count: 16")}, 16, 0.75f},
        {"it.count = 5 =6", {text("it.count: 5")}, 5, 0.75f},
        {"it.count = 5=6", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.ratio = 2.5", {text("it.ratio: 2.500000")}, 7, 2.5f},
        {"it.ratio = 1e3", {text("it.ratio: 1000.000000")}, 7, 1000.0f},
        {"it.ratio = -0.125", {text("it.ratio: -0.125000")}, 7, -0.125f},
        {"it.ratio = 3", {text("it.ratio: 3.000000")}, 7, 3.0f},

        // Zero is a number like any other.
        {"it.ratio = 0", {text("it.ratio: 0.000000")}, 7, 0.0f},
        {"it.ratio = 0.0", {text("it.ratio: 0.000000")}, 7, 0.0f},
        {"it.count = 0", {text("it.count: 0")}, 0, 0.75f},

        // What is not wholly a number of the variable's type is refused and
        // leaves the value as it was.
        {"it.count = abc", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.count = 12abc", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.count = 2.5", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.count = 99999999999", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.count =\t3", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.ratio = 0.5x", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.ratio = abc", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.ratio = 1e99", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.count =", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.count =    ", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.ratio =", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.ratio =  ", {error(kInvalidAssignment)}, 7, 0.75f},

        // The left side must name a variable.
        {"= 5", {error(kInvalidAssignment)}, 7, 0.75f},
        {"   = 5", {error(kInvalidAssignment)}, 7, 0.75f},
        {"nosuch = 5", {error(kInvalidAssignment)}, 7, 0.75f},
        {"it.rec = 5", {error(kInvalidAssignment)}, 7, 0.75f},
        {"%d%s%n = 1", {error(kInvalidAssignment)}, 7, 0.75f},
        // An "=" anywhere makes an assignment, even after a function name.
        {"it.rec a=b", {error(kInvalidAssignment)}, 7, 0.75f},

        // Calls.
        {"it.rec", {}, 7, 0.75f},
        {"it.rec 1 2", {}, 7, 0.75f},
        {"it.fail", {text("failing now"), error("Function 'it.fail' Error: it broke")}, 7, 0.75f},
        {"it.fail x y",
         {text("failing now"), error("Function 'it.fail' Error: it broke")},
         7,
         0.75f},
        {"it.pcterr", {error("Function 'it.pcterr' Error: %s%n at 100%")}, 7, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        // Reset for each row, since accepted assignments persist: without this, the 12 set by
        // "it.count = 12" would show up in the rows after it that expect 7.
        count.value->i = 7;
        ratio.value->f = 0.75f;
        EXPECT_EQ(run(c.line), c.lines);
        EXPECT_EQ(count.getInt(), c.countAfter);
        EXPECT_FLOAT_EQ(ratio.getFloat(), c.ratioAfter);
    }
}

TEST_F(Interpreter, FirstWordStripsLeadingSpacesAndCutsAtTheNextSpace) {
    struct Case {
        const char* text;
        const char* word;
    };
    const Case cases[] = {
        {"", ""},
        {"    ", ""},
        {"abc", "abc"},
        {"   abc", "abc"},
        {"abc   def", "abc"},
        {"  abc def ghi  ", "abc"},
        {"\tabc def", "\tabc"},
        {"a\tb c", "a\tb"},
        {" =x y", "=x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // A fresh modifiable string, because firstWord both returns the word and cuts its argument
        // down to it; the two checks below cover both results.
        std::string text = c.text;
        EXPECT_EQ(firstWord(text), c.word);
        EXPECT_EQ(text, c.word) << "the text itself is reduced";
    }
}

TEST_F(Interpreter, EverySpaceEndsAnArgument) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // The space after the name is consumed first; from then on each space closes an argument, and
    // what is left at the end counts only if it isn't empty. "it.rec 1  " leaves "1  ": the first
    // space closes "1", the second closes "", and nothing remains, giving {"1", ""}.
    const Case cases[] = {
        {"it.rec", {}},
        {"it.rec ", {}},
        {"it.rec 1", {"1"}},
        {"it.rec a b c", {"a", "b", "c"}},
        {"it.rec 1  2", {"1", "", "2"}},
        {"it.rec 1 ", {"1"}},
        {"it.rec 1  ", {"1", ""}},
        {"it.rec  x", {"", "x"}},
        {"it.rec   ", {"", ""}},
        {"it.rec a\tb", {"a\tb"}},
        {"it.rec %s %n 100%", {"%s", "%n", "100%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        gCalls = 0;
        // Neighbouring rows can expect the same arguments, as the first two do, so what the
        // previous row recorded must not be left to satisfy this one.
        gArgs = {"not called"};
        EXPECT_EQ(run(c.line), std::vector<ConsoleLine>{});
        EXPECT_EQ(gCalls, 1);
        EXPECT_EQ(gArgs, c.args);
    }
}

TEST_F(Interpreter, OnlyASpaceEndsTheFunctionName) {
    // Only the space splits: "it.rec\tx" is looked up whole and is no function.
    EXPECT_EQ(run("it.rec\tx y"), std::vector<ConsoleLine>{error(kInvalidFunction)});
    // The space before "y" is what makes this a function error; the tab alone would have given the
    // invalid command text.
    EXPECT_EQ(gCalls, 0);
}

TEST_F(Interpreter, TypedPercentSignsAreShownAsTyped) {
    // Through the keys, as a user types it: the echo is the line itself.
    for (const char* line : {"%s%s%n", "%s%s%n%n = %x", "it.rec %s%n"}) {
        SCOPED_TRACE(line);
        std::vector<ConsoleLine> added = linesAddedBy([&] {
            type(line);
            console->processKey(13);
        });
        // Fatal on purpose: front() on an empty vector is undefined behaviour.
        ASSERT_FALSE(added.empty());
        EXPECT_EQ(added.front(), (ConsoleLine{line, LINE_COMMAND | LINE_HIDDEN}));
        EXPECT_EQ(console->commandLine, "");
    }
    // Of the three lines, just the last calls it.rec, so its single argument is what remains
    // recorded.
    EXPECT_EQ(gArgs, std::vector<std::string>{"%s%n"});
}

TEST_F(Interpreter, FailingLinesAreHistoryEntriesAndChangeNothingElse) {
    run("nosuch = 1");
    run("");
    // Entry 1 is the newest, so the empty line was stored as well and pushed the failed assignment
    // to entry 2.
    EXPECT_EQ(console->historyLine(1), "");
    EXPECT_EQ(console->historyLine(2), "nosuch = 1");
    EXPECT_EQ(console->historyIndex, 0);
    EXPECT_TRUE(console->open);
}
