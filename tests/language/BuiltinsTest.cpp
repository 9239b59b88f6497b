// The console functions every console has: "help", "exit", "quit" and "add".
#include "ConsoleFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}
ConsoleLine error(const std::string& t) {
    return {t, LINE_ERROR};
}

// What add answers when it gets no argument. The cases expect it after "Function 'add' Error: ",
// for "add" and "add " alike.
const char* const kAddDescription =
    "Enter any number of digits (can be floats) separated by spaces and they will be added!";

// The whole answer to "help", its empty first line included. The command table and the Tab test
// both compare with it, line by line and in order.
std::vector<ConsoleLine> helpLines() {
    return {
        text(""),
        text("----------------- HELP -----------------"),
        text("~ key to open and close console"),
        text("hit [TAB] to see the available commands and functions"),
        text("Functions are shown and green and variables in yellow"),
        text("Hit [ENTER] input any commands as shown below"),
        text("Setting a value: [command] = value"),
        text("Getting a value: [command]"),
        text("NOTE: changes to values are permanent (they are saved automatically)"),
        text("Functions: [function] [arg1] [arg2] ..."),
        text("Entering just the function name will give a description"),
        text("History: Up and Down arrow keys move through history"),
        text("Tab Completion: TAB does tab completion and makes suggestions..."),
        text("Scrolling: Scroll the text by left clicking while moving the mouse"),
        text("----------------- HELP -----------------"),
    };
}

} // namespace

class Builtins : public ConsoleTest {};

TEST_F(Builtins, CommandLinesGiveTheirLines) {
    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines; // after the echo
    };
    // One trailing space is dropped, a second leaves an empty argument: "help " still prints the
    // help but "exit  " is refused, and "add " gives the description while "add  " sums one empty
    // argument to 0. A number is read as far as it goes, so "2x" counts 2 and "x" counts 0.
    // 16777216 is 2 to the power 24, above which a float cannot hold every integer, so adding 1
    // changes nothing.
    const Case cases[] = {
        {"help", helpLines()},
        {"help me", {error("Function 'help' Error: this takes no parameters!")}},
        {"help ", helpLines()}, // a single trailing space adds no argument
        {"exit now", {error("Function 'exit' Error: this takes no parameters!")}},
        {"quit now", {error("Function 'quit' Error: this takes no parameters!")}},
        {"exit  ", {error("Function 'exit' Error: this takes no parameters!")}},
        {"add", {error(std::string("Function 'add' Error: ") + kAddDescription)}},
        {"add ", {error(std::string("Function 'add' Error: ") + kAddDescription)}},
        {"add 1 2.5", {text("Sum: 3.500000\n")}},
        {"add 2 x 3", {text("Sum: 5.000000\n")}},
        {"add 2x", {text("Sum: 2.000000\n")}},
        {"add x", {text("Sum: 0.000000\n")}},
        {"add 1  2", {text("Sum: 3.000000\n")}}, // the empty argument counts 0
        {"add  ", {text("Sum: 0.000000\n")}},
        {"add -1.5 0.25", {text("Sum: -1.250000\n")}},
        {"add 16777216 1", {text("Sum: 16777216.000000\n")}}, // single precision
        {"add 0.1 0.2", {text("Sum: 0.300000\n")}},
        {"add 1e3 %s", {text("Sum: 1000.000000\n")}},
        {"help = 1", {error("Syntax Error: invalid assignment ('help' for help)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        EXPECT_EQ(run(c.line), c.lines);
        EXPECT_EQ(gConsole, console) << "the console keeps running";
    }
}

TEST_F(Builtins, CompleteFromTheirFirstLetter) {
    // In this executable no other name begins with these letters.
    struct Case {
        const char* line;
        const char* after;
    };
    const Case cases[] = {{"e", "exit"}, {"q", "quit"}, {"a", "add"}, {"h", "help"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console->commandLine = c.line;
        EXPECT_EQ(linesAddedBy([this] { console->processKey(9); }), std::vector<ConsoleLine>{});
        EXPECT_EQ(console->commandLine, c.after);
    }

    // Tab (9) makes "help" of the letter and Enter (13) runs it. Both happen inside one capture,
    // so the echo of the command counts among the added lines and goes in front of the expected
    // ones.
    console->commandLine = "h";
    std::vector<ConsoleLine> expected = helpLines();
    expected.insert(expected.begin(), ConsoleLine{"help", LINE_COMMAND | LINE_HIDDEN});
    EXPECT_EQ(linesAddedBy([this] {
                  console->processKey(9);
                  console->processKey(13);
              }),
              expected);
}

TEST_F(Builtins, ASecondRegistrationKeepsTheFirst) {
    // The sum must still come once and be right, so add answers with a single line after the
    // second call.
    registerBuiltins();
    EXPECT_EQ(run("add 1 1"), std::vector<ConsoleLine>{text("Sum: 2.000000\n")});
}

// "exit" and "quit" end the process. The child that gtest starts re-runs this
// test from the start, fixture included, and so gets a temporary directory of
// its own; it moves into the parent's, named in the environment, so that the
// parent can read the "cvar.ini" it leaves behind.
class Exit : public TempDirTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The last argument, 0, leaves a value that is already set alone. The parent finds none
        // and sets its own directory; the child inherits that and does not replace it.
        setenv(kDirVariable, dir.c_str(), 0); // the child keeps the parent's
    }
    void TearDown() override {
        // Without this the next parameter's setenv() would keep the directory of the test before
        // it.
        unsetenv(kDirVariable);
        TempDirTest::TearDown();
    }
    // setAndLeave() spells the same name out, since it cannot reach a protected member; the two
    // must stay equal.
    static constexpr const char* kDirVariable = "VORLIK_EXIT_TEST_DIR";
};

namespace {

// Runs in the child: a console, a changed variable, then the command.
void setAndLeave(const std::string& command) {
    std::filesystem::path own = std::filesystem::current_path();
    std::filesystem::path parent = std::getenv("VORLIK_EXIT_TEST_DIR");
    // Leave the child's own directory first, then remove it; remove() takes only an empty
    // directory, and nothing has been written yet.
    if (own != parent) {
        std::filesystem::current_path(parent);
        std::filesystem::remove(own);
    }
    // Made only after the move, so that its "cvar.ini" lands in the parent's directory. The
    // overlay of 0.75 is one of the values the parent looks for there.
    Console* console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    // Starts at 1, so a 42 in the file can only come from the typed assignment.
    CVar level("bt.level", 1);
    for (char c : std::string("bt.level = 42\r") + command + "\r")
        console->processKey(c);
    // A status other than 0 makes the parent's check fail if the command returns.
    std::exit(3); // not reached
}

} // namespace

TEST_P(Exit, SavesAndEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(setAndLeave(GetParam()), testing::ExitedWithCode(0), "");
    std::string ini = readFile("cvar.ini");
    EXPECT_NE(ini.find("1 bt.level 42\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("2 console.overlay 0.750000\n"), std::string::npos) << ini;
    // Searches the whole file for the bare word, so no saved variable may have "exit" or "quit" in
    // its name or value.
    EXPECT_EQ(ini.find(GetParam()), std::string::npos) << "functions are never saved";
}

INSTANTIATE_TEST_SUITE_P(Builtins, Exit, testing::Values("exit", "quit"));
