// A console in classic mode has none of extended mode's commands, files or
// completions; options and string variables work all the same.
#include "ConsoleFixture.h"

#include <vorlik/CVarTrie.h>

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Expected for a line without '='; the next one is for a line whose value cannot be assigned.
const char* const kInvalidFunction = "Syntax Error: invalid function name ('help' for help)";
const char* const kInvalidAssignment = "Syntax Error: invalid assignment ('help' for help)";

ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}
ConsoleLine error(const std::string& t) {
    return {t, LINE_ERROR};
}

class ClassicMode : public ConsoleTest {
protected:
    CVar number{"t.n", 1};
    CVar str{"t.s", "x"};
    CVar locked{"t.ro", 2, CVarOptions().readOnly()};
};

TEST_F(ClassicMode, NoNewCommandsNoSemicolons) {
    writeFile("autoexec.cfg", "t.n = 9\n");
    // The fixture's console was made before autoexec.cfg existed. A new one, started with the file
    // in place, shows that classic mode leaves it alone.
    delete gConsole;
    console = newConsole();
    EXPECT_EQ(number.getInt(), 1); // no start-up script
    for (const char* name : {"find", "reset", "toggle", "echo", "exec", "cvarlist"})
        EXPECT_FALSE(cvarExists(name)) << name;

    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines;
    };
    // The ';' is an ordinary character here: "t.n = 3; t.n = 4" is one assignment whose value
    // starts with "3;", and it is refused as a whole. Unquoted strings lose the trailing space,
    // while quotes keep the spaces at both ends.
    const Case cases[] = {
        {"echo hi", {error(kInvalidFunction)}},
        {"find t", {error(kInvalidFunction)}},
        {"t.n = 3; t.n = 4", {error(kInvalidAssignment)}}, // "3;" is no number
        {"t.n = 5;", {error(kInvalidAssignment)}},
        {"t.s = a b ", {text("t.s: a b")}},
        {"t.s = \" a;b \"", {text("t.s:  a;b ")}},
        {"t.ro = 3", {error("Error: t.ro is read-only")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.lines);
    }
    // Still the first value, so neither refused line set 3, 4 or 5.
    EXPECT_EQ(number.getInt(), 1);
}

TEST_F(ClassicMode, TabCompletesNamesOnly) {
    console->commandLine = "t.";
    std::vector<ConsoleLine> lines = linesAddedBy([this] { console->complete(); });
    EXPECT_EQ(lines, std::vector<ConsoleLine>{text("Suggestions: t.n t.s t.ro ")});
    // In classic mode the word after a function's name is left as typed, and nothing is suggested
    // for it.
    console->commandLine = "help t";
    EXPECT_TRUE(linesAddedBy([this] { console->complete(); }).empty());
    EXPECT_EQ(console->commandLine, "help t");
}

} // namespace
