// Extended mode: find, reset, toggle, echo, exec, cvarlist, ';' between
// commands, quoted words, string assignments, read-only and bounded variables,
// the start-up script, change callbacks from the console, completion of
// arguments. Every test has a fresh console in a fresh working directory.
#include "ConsoleFixture.h"

#include <vorlik/CVarTrie.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

const char* const kInvalidCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* const kInvalidAssignment = "Syntax Error: invalid assignment ('help' for help)";

std::vector<std::vector<std::string>> gCalls; // the argument lists cmd.rec was called with

// Keeps a copy of the arguments of each call, in order, so a test can compare several calls at
// once.
const char* recordFunction(std::vector<std::string>* args) {
    gCalls.push_back(*args);
    return "";
}

ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}
ConsoleLine error(const std::string& t) {
    return {t, LINE_ERROR};
}
ConsoleLine function(const std::string& t) {
    return {t, LINE_FUNCTION};
}

// Counted up by the change callback of cmd.float and set back to 0 by resetValues().
int gFloatChanges = 0;

// What cmd.seen was called with, and the command line as it stood then.
struct Seen {
    std::vector<std::string> args;
    std::string commandLine;
    bool operator==(const Seen& o) const { return args == o.args && commandLine == o.commandLine; }
};
std::vector<Seen> gSeen;

// Reads the command line during the call, not after it, which is what shows whether the console
// rewrote it to pass the arguments.
const char* seeFunction(std::vector<std::string>* args) {
    gSeen.push_back({*args, gConsole->commandLine});
    return "";
}

// The index counts arguments from 0, so 1 is the second one. What has been typed so far is ignored
// and all candidates are returned; the console narrows them, which is why "cmd.map e" must not
// suggest x1.
std::vector<std::string> mapNames(std::size_t index, const std::string&) {
    if (index == 1)
        return {"easy", "hard"};
    return {"e1m1", "e1m2", "e2m1", "x1"};
}

} // namespace

// A console in extended mode with one variable for each kind of rule: plain, watched, string,
// read-only and bounded, and two functions. The variables are members, so they are constructed
// before SetUp() turns extended mode on.
class Extended : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console->enableExtendedMode();
        resetValues();
    }

    // Puts the variables back to the defaults they are declared with, so that the cases of a table
    // do not depend on each other. The two lists of defaults must agree, since the reset cases
    // expect these same values.
    void resetValues() {
        // Written straight into the value, past the console's rules: that works for the read-only
        // variable too and does not call the change callback of cmd.float.
        integer.value->i = 3;
        real.value->f = 0.5f;
        ASSERT_TRUE(cvarSetFromText(&str, "hello"));
        locked.value->i = 7;
        bounded.value->i = 5;
        gCalls.clear();
        // Only the count starts again here; gSeen is not touched, and the test that uses it clears
        // it itself.
        gFloatChanges = 0;
    }

    // Runs the line; exactly one command echo, whatever the line holds.
    std::vector<ConsoleLine> runOnce(const std::string& line) {
        // run() leaves out the echo of the typed line, so a line flagged as a command among the
        // rest would be a second one, made for a part of the line or for a script's line.
        std::vector<ConsoleLine> added = run(line);
        for (const ConsoleLine& l : added)
            EXPECT_FALSE(l.flags & LINE_COMMAND) << "a second echo: " << l.text;
        return added;
    }

    // Tab on the line; returns the lines added and leaves the new line in `line`.
    std::vector<ConsoleLine> tab(std::string& line) {
        // Calls complete() itself, without a key press, and reads the command line back
        // afterwards, since completion changes it in place.
        console->commandLine = line;
        std::vector<ConsoleLine> added = linesAddedBy([this] { console->complete(); });
        line = console->commandLine;
        return added;
    }

    // The order of these declarations matters: the completion of "reset cmd." expects its
    // suggestions in it, and they are not sorted by name.
    CVar integer{"cmd.int", 3, CVarOptions().describe("An integer")};
    CVar real{"cmd.float", 0.5f,
              CVarOptions().changed(
                  [](CVar&, const std::string&, const std::string&) { ++gFloatChanges; })};
    CVar str{"cmd.str", "hello", CVarOptions().describe("A greeting")};
    CVar locked{"cmd.ro", 7, CVarOptions().describe("Locked").readOnly()};
    // Values outside 0 to 10 are brought to the nearer bound, not refused: 50 becomes 10 and -5
    // becomes 0.
    CVar bounded{"cmd.bound", 5, CVarOptions().range(0, 10)};
    CVar rec{"cmd.rec", recordFunction, CVarOptions().describe("Records its arguments")};
    CVar map{"cmd.map", recordFunction, CVarOptions().completion(mapNames)};
};

TEST_F(Extended, CommandLinesGiveTheirLines) {
    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines; // after the one echo
        // These four hold the values after the line has run. Every case starts from resetValues(),
        // so 3, 0.5, "hello" and 5 mean that nothing changed.
        int intAfter;
        float floatAfter;
        const char* strAfter;
        int boundAfter;
    };
    // Assignment, reset and toggle must all refuse with the same words.
    const std::string readOnly = "Error: cmd.ro is read-only";
    // A plain toggle turns any integer but 0 into 0, and 0 into 1, so two of them take cmd.int
    // from 3 to 0 to 1. With two values it goes to the second if the variable holds the first,
    // else to the first: from 0.5, "0.5 2" gives 2 and "1 2" gives 1. Bounds apply afterwards, so
    // "5 50" takes cmd.bound from 5 to 50, cut to 10. A failed command neither stops the ones
    // after the ';' nor undoes those before it.
    const Case cases[] = {
        // echo
        {"echo hello world", {text("hello world")}, 3, 0.5f, "hello", 5},
        {"echo   a   b", {text("a b")}, 3, 0.5f, "hello", 5},
        {"echo \"a  b\" c", {text("a  b c")}, 3, 0.5f, "hello", 5},
        {"echo", {text("")}, 3, 0.5f, "hello", 5},
        {"echo \"x=1\"", {text("x=1")}, 3, 0.5f, "hello", 5},           // '=' inside quotes
        {"echo x=1", {error(kInvalidAssignment)}, 3, 0.5f, "hello", 5}, // outside: assignment
        // ';'
        {"echo a; echo b", {text("a"), text("b")}, 3, 0.5f, "hello", 5},
        {"echo \"a;b\"", {text("a;b")}, 3, 0.5f, "hello", 5},
        {"cmd.int = 4; cmd.int", {text("cmd.int: 4"), text("cmd.int: 4")}, 4, 0.5f, "hello", 5},
        {"cmd.int=4;cmd.float=2 ;; ",
         {text("cmd.int: 4"), text("cmd.float: 2.000000")},
         4,
         2.0f,
         "hello",
         5},
        {"; ;", {}, 3, 0.5f, "hello", 5},
        {"nosuch; echo after", {error(kInvalidCommand), text("after")}, 3, 0.5f, "hello", 5},
        {"cmd.int = 1 2", {text("cmd.int: 1")}, 1, 0.5f, "hello", 5}, // first word (classic mode)
        // string assignments
        {"cmd.str = hello there  ", {text("cmd.str: hello there")}, 3, 0.5f, "hello there", 5},
        {"cmd.str =   \"  padded  \"", {text("cmd.str:   padded  ")}, 3, 0.5f, "  padded  ", 5},
        {"cmd.str = \"a;b\"; echo done", {text("cmd.str: a;b"), text("done")}, 3, 0.5f, "a;b", 5},
        {"cmd.str = \"say \\\"hi\\\"\"", {text("cmd.str: say \"hi\"")}, 3, 0.5f, "say \"hi\"", 5},
        {"cmd.str = a=b", {text("cmd.str: a=b")}, 3, 0.5f, "a=b", 5},
        {"cmd.str =", {text("cmd.str: ")}, 3, 0.5f, "", 5},
        {"cmd.str", {text("cmd.str: hello")}, 3, 0.5f, "hello", 5},
        // read-only and bounds
        {"cmd.ro = 1", {error(readOnly)}, 3, 0.5f, "hello", 5},
        {"cmd.ro", {text("cmd.ro: 7")}, 3, 0.5f, "hello", 5},
        {"cmd.bound = 50", {text("cmd.bound: 10")}, 3, 0.5f, "hello", 10},
        {"cmd.bound = -5; cmd.bound = x",
         {text("cmd.bound: 0"), error(kInvalidAssignment)},
         3,
         0.5f,
         "hello",
         0},
        // reset
        {"cmd.int = 9; reset cmd.int",
         {text("cmd.int: 9"), text("cmd.int: 3")},
         3,
         0.5f,
         "hello",
         5},
        {"cmd.str = bye; reset \"cmd.str\"",
         {text("cmd.str: bye"), text("cmd.str: hello")},
         3,
         0.5f,
         "hello",
         5},
        {"reset cmd.ro", {error(readOnly)}, 3, 0.5f, "hello", 5},
        {"reset nosuch",
         {error("Function 'reset' Error: no variable named 'nosuch'")},
         3,
         0.5f,
         "hello",
         5},
        {"reset cmd.rec",
         {error("Function 'reset' Error: no variable named 'cmd.rec'")},
         3,
         0.5f,
         "hello",
         5},
        {"reset",
         {error("Function 'reset' Error: reset NAME: the variable back to the default the "
                "program gives it")},
         3,
         0.5f,
         "hello",
         5},
        // toggle
        {"toggle cmd.int", {text("cmd.int: 0")}, 0, 0.5f, "hello", 5},
        {"toggle cmd.int; toggle cmd.int",
         {text("cmd.int: 0"), text("cmd.int: 1")},
         1,
         0.5f,
         "hello",
         5},
        {"toggle cmd.float",
         {error("Function 'toggle' Error: cmd.float is not an integer: give the two values, "
                "toggle NAME A B")},
         3,
         0.5f,
         "hello",
         5},
        {"toggle cmd.float 0.5 2", {text("cmd.float: 2.000000")}, 3, 2.0f, "hello", 5},
        {"toggle cmd.float 1 2", {text("cmd.float: 1.000000")}, 3, 1.0f, "hello", 5},
        {"toggle cmd.str hello bye", {text("cmd.str: bye")}, 3, 0.5f, "bye", 5},
        {"toggle cmd.str \"a b\" c", {text("cmd.str: a b")}, 3, 0.5f, "a b", 5},
        {"toggle cmd.bound 5 50", {text("cmd.bound: 10")}, 3, 0.5f, "hello", 10},
        {"toggle cmd.int a b",
         {error("Function 'toggle' Error: 'a' is no value for cmd.int")},
         3,
         0.5f,
         "hello",
         5},
        {"toggle cmd.int 1",
         {error("Function 'toggle' Error: toggle NAME [A B]: an integer between 0 and 1, or any "
                "variable between A and B")},
         3,
         0.5f,
         "hello",
         5},
        {"toggle cmd.ro", {error(readOnly)}, 3, 0.5f, "hello", 5},
        // find
        {"find cmd.i", {text("cmd.int: 3 - An integer")}, 3, 0.5f, "hello", 5},
        {"find greeting", {text("cmd.str: hello - A greeting")}, 3, 0.5f, "hello", 5},
        {"find RECORDS", {function("cmd.rec - Records its arguments")}, 3, 0.5f, "hello", 5},
        {"find \"its arg\"", {function("cmd.rec - Records its arguments")}, 3, 0.5f, "hello", 5},
        {"find zzzz", {text("Nothing holds 'zzzz'")}, 3, 0.5f, "hello", 5},
        {"find",
         {error("Function 'find' Error: find TEXT: every variable and function whose name or "
                "description holds TEXT")},
         3,
         0.5f,
         "hello",
         5},
        // others
        {"cvarlist extra",
         {error("Function 'cvarlist' Error: this takes no parameters!")},
         3,
         0.5f,
         "hello",
         5},
        {"exec",
         {error("Function 'exec' Error: exec FILE: runs each line of the file in the "
                "working directory as a command")},
         3,
         0.5f,
         "hello",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        resetValues();
        EXPECT_EQ(runOnce(c.line), c.lines);
        EXPECT_EQ(integer.getInt(), c.intAfter);
        EXPECT_FLOAT_EQ(real.getFloat(), c.floatAfter);
        EXPECT_EQ(str.getString(), c.strAfter);
        EXPECT_EQ(bounded.getInt(), c.boundAfter);
        // Has no column in the table because no line may change it.
        EXPECT_EQ(locked.getInt(), 7);
    }
}

// The program's own functions get their words split at single spaces, quotes and all: "1  2" has
// an empty argument in the middle, and a quoted "c d" arrives as two words that each keep one
// quote mark. The ';' still separates commands, so the three lines make four calls.
TEST_F(Extended, FunctionArgumentsSplitAsInClassicModeWithoutQuotes) {
    runOnce("cmd.rec 1  2");
    runOnce("cmd.rec a b; cmd.rec \"c d\"");
    runOnce("cmd.rec");
    EXPECT_EQ(gCalls, (std::vector<std::vector<std::string>>{
                          {"1", "", "2"}, {"a", "b"}, {"\"c", "d\""}, {}}));
}

// Each command reaches the rules, and its words the function, as values: the
// command line stays the line as typed, whichever command runs.
TEST_F(Extended, CommandsReachFunctionsAsValuesNotThroughTheCommandLine) {
    CVar seen("cmd.seen", seeFunction);
    // The second command is in capitals and must reach the same function, as names are matched
    // without regard to case.
    writeFile("seen.cfg", "cmd.seen s; CMD.SEEN t");
    struct Case {
        const char* name;
        std::function<void(Console*)> action;
        std::vector<Seen> calls;
    } cases[] = {
        {"a line of two commands",
         [](Console* c) {
             c->commandLine = "cmd.seen a b; cmd.seen c";
             c->execute();
         },
         {{{"a", "b"}, "cmd.seen a b; cmd.seen c"}, {{"c"}, "cmd.seen a b; cmd.seen c"}}},
        {"a quiet line leaves the half-typed one",
         [](Console* c) {
             c->commandLine = "half";
             // Runs its commands while "half" stays on the command line, so both calls must see
             // "half" and not the text being run.
             c->executeQuietly("cmd.seen q; cmd.seen r");
         },
         {{{"q"}, "half"}, {{"r"}, "half"}}},
        {"a script's lines",
         [](Console* c) {
             c->commandLine = "exec seen.cfg";
             c->execute();
         },
         {{{"s"}, "exec seen.cfg"}, {{"t"}, "exec seen.cfg"}}},
        {"a host calls a function with the words of the command line",
         [&seen](Console* c) {
             c->commandLine = "anything x  y";
             // Called directly, the function takes its arguments from the command line. The first
             // word stands for the name and is skipped, whatever it is, so "anything x  y" gives
             // "x", an empty argument and "y".
             c->callFunction(&seen);
         },
         {{{"x", "", "y"}, "anything x  y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSeen.clear();
        c.action(console);
        EXPECT_EQ(gSeen, c.calls);
        // The quiet case leaves "half" behind on purpose; clearing it keeps a case's line from
        // lasting beyond that case.
        console->commandLine.clear();
    }
}

TEST_F(Extended, CvarlistShowsEveryVariableInRegistryOrder) {
    std::vector<ConsoleLine> expected;
    // Built from the registry itself, so variables that the fixture does not declare are expected
    // too, and the order is that of collectLeaves().
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode()))
        if (leaf->cvar->type != CVAR_FUNCTION)
            expected.push_back(text(leaf->cvar->name + ": " + cvarValueText(leaf->cvar)));
    // The size is taken before this line is added, so it counts the variables alone.
    expected.push_back(text(std::to_string(expected.size()) + " variables"));
    EXPECT_EQ(runOnce("cvarlist"), expected);
    // The fixture's five variables and the line with the count make 6, so 7 needs at least one
    // variable from elsewhere and shows that the list is not limited to the fixture's own.
    EXPECT_GE(expected.size(), 7u);
}

TEST_F(Extended, ChangeCallbacksOncePerChangeFromTheConsole) {
    struct Case {
        const char* line;
        int calls;
    };
    // The same value twice: the second line changes nothing, so the whole script counts as one
    // change.
    writeFile("set.cfg", "cmd.float = 9\ncmd.float = 9\n");
    // The value is 0.5 before each line and only a real change counts. Assigning 0.5 again, a word
    // that is no number, or 1e99, which is too large for a float, gives 0 calls. "cmd.float = 2;
    // reset cmd.float" gives 2, one for leaving the default and one for coming back.
    const Case cases[] = {
        {"cmd.float = 2", 1},
        {"cmd.float = 0.5", 0},
        {"cmd.float = x", 0},
        {"cmd.float = 1e99", 0},
        {"cmd.float = 3; cmd.float = 4", 2},
        {"reset cmd.float", 0},
        {"cmd.float = 2; reset cmd.float", 2},
        {"toggle cmd.float 0.5 1", 1},
        {"toggle cmd.float", 0},
        {"exec set.cfg", 1},
        {"cmd.float", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        resetValues();
        run(c.line);
        EXPECT_EQ(gFloatChanges, c.calls);
    }
}

TEST_F(Extended, ExecRunsEachLineAndGoesOnAfterFailures) {
    // Holds a line ended by CR LF, a comment, an indented comment, an empty line, an unknown
    // command, two commands on one line, and a last line without a newline.
    writeFile("setup.cfg", "cmd.int = 8\r\n// a comment\n  # another\n\nnosuch\n"
                           "echo \"two  words\"; cmd.float = 3\ncmd.str = from script\n"
                           "cmd.ro = 1\ncmd.bound = 11");
    // Comments and the empty line give no output, and the unknown command gives its error without
    // ending the script. The last line must run too, and its 11 is cut to 10.
    EXPECT_EQ(
        runOnce("exec setup.cfg"),
        (std::vector<ConsoleLine>{text("cmd.int: 8"), error(kInvalidCommand), text("two  words"),
                                  text("cmd.float: 3.000000"), text("cmd.str: from script"),
                                  error("Error: cmd.ro is read-only"), text("cmd.bound: 10")}));
    EXPECT_EQ(integer.getInt(), 8);
    EXPECT_EQ(str.getString(), "from script");

    std::filesystem::create_directory("sub");
    // Named by its path from the working directory, also when another script runs it. A
    // subdirectory is allowed, unlike the ways out of the working directory that the next test
    // tries.
    writeFile("sub/inner.cfg", "echo inner");
    writeFile("with space.cfg", "echo spaced; exec sub/inner.cfg");
    EXPECT_EQ(runOnce("exec \"with space.cfg\""),
              (std::vector<ConsoleLine>{text("spaced"), text("inner")}));
}

TEST_F(Extended, ExecRefusesWhatItCannotOrMustNotRead) {
    // Exists but is no file, so it must be refused as unreadable and not run as an empty script.
    std::filesystem::create_directory("folder");
    struct Case {
        const char* line;
        const char* error;
    };
    // The rules for names come before the reading: ../x.cfg gets the answer about '..' and not
    // "cannot read". Any '..' among the parts of the path is enough, as in a/../../x.cfg. Without
    // quotes "a b" is two arguments, where exec takes one.
    const Case cases[] = {
        {"exec nofile.cfg", "cannot read 'nofile.cfg'"},
        {"exec folder", "cannot read 'folder'"},
        {"exec ../x.cfg", "'../x.cfg': '..' would leave the working directory"},
        {"exec a/../../x.cfg", "'a/../../x.cfg': '..' would leave the working directory"},
        {"exec ..", "'..': '..' would leave the working directory"},
        {"exec /etc/passwd", "'/etc/passwd': scripts come from the working directory, not an "
                             "absolute path"},
        {"exec c:x.cfg", "'c:x.cfg': a file name may hold no '\\', ':' or NUL byte"},
        {"exec a\\b.cfg", "'a\\b.cfg': a file name may hold no '\\', ':' or NUL byte"},
        {"exec a b", "exec FILE: one file name (quote a name with spaces)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(runOnce(c.line), std::vector<ConsoleLine>{
                                       error(std::string("Function 'exec' Error: ") + c.error)});
    }
}

TEST_F(Extended, NestedScriptsStopAtEightLevels) {
    writeFile("self.cfg", "echo in\nexec self.cfg\necho out");
    // Eight levels print "in", the ninth run is refused, and then each of the eight goes on after
    // its exec line and prints "out": 8 + 1 + 8 = 17 lines.
    std::vector<ConsoleLine> expected(8, text("in"));
    expected.push_back(
        error("Function 'exec' Error: scripts nested deeper than 8: not running 'self.cfg'"));
    for (int i = 0; i < 8; ++i)
        expected.push_back(text("out"));
    EXPECT_EQ(runOnce("exec self.cfg"), expected);
    EXPECT_EQ(runOnce("exec self.cfg").size(), expected.size()); // the depth is back to 0
}

TEST_F(Extended, StartupScriptRunsAfterLoadingCvarIni) {
    // The old console goes first and both files are written before the new one is made, because
    // loading cvar.ini happens when a console starts.
    delete gConsole;
    // The \20 in the saved string is read back as a space, hexadecimal 20.
    writeFile("cvar.ini", "1 cmd.int 5\n4 cmd.str from\\20file\n");
    writeFile("autoexec.cfg", "cmd.int = 42; echo started\nreset cmd.str\n");
    console = newConsole();
    EXPECT_EQ(integer.getInt(), 5); // loaded, and no script in classic mode
    EXPECT_EQ(str.getString(), "from file");
    // The script runs as part of this call. Its "reset cmd.str" must go back to the declared
    // "hello", not to the "from file" that was loaded.
    std::vector<ConsoleLine> lines = linesAddedBy([this] { console->enableExtendedMode(); });
    EXPECT_EQ(lines, (std::vector<ConsoleLine>{text("cmd.int: 42"), text("started"),
                                               text("cmd.str: hello")}));
    EXPECT_EQ(integer.getInt(), 42);
    EXPECT_TRUE(linesAddedBy([this] { console->enableExtendedMode(); }).empty()); // once
}

TEST_F(Extended, NoStartupScriptAddsNothing) {
    delete gConsole;
    // SetUp() has already turned extended mode on for the fixture's console, where a second call
    // adds nothing anyway. Only a new console shows that a missing autoexec.cfg gives no error
    // line.
    console = newConsole();
    EXPECT_TRUE(linesAddedBy([this] { console->enableExtendedMode(); }).empty());
}

TEST_F(Extended, TabCompletesArguments) {
    // Extended mode is already on by now, so this file is not run here; it only serves as a name
    // to complete.
    writeFile("autoexec.cfg", "");
    writeFile("autumn.cfg", ""); // not "aux": Windows reserves that name
    // Shares its first letters with the two files, so the cases can show that directories are not
    // offered.
    std::filesystem::create_directory("autodir");
    struct Case {
        const char* line;
        const char* after;
        std::vector<ConsoleLine> lines;
    };
    // Several matches complete the word as far as they agree and are listed: autoexec.cfg and
    // autumn.cfg make "aut" of "au", while e1m1, e1m2 and e2m1 agree only on the "e" already
    // typed. A single match is completed without a list. In "toggle  cmd.f" the second space makes
    // an empty first argument, so cmd.f is the second one, which toggle does not complete.
    const Case cases[] = {
        {"reset cmd.i", "reset cmd.int", {}},
        {"toggle cmd.s", "toggle cmd.str", {}},
        {"find cmd.b", "find cmd.bound", {}},
        {"reset cmd.r", "reset cmd.ro", {}}, // variables only: not cmd.rec
        {"reset cmd.",
         "reset cmd.",
         {text("Suggestions: cmd.int cmd.float cmd.str cmd.ro cmd.bound ")}},
        {"reset nosuch", "reset nosuch", {}},
        {"toggle cmd.int ", "toggle cmd.int ", {}}, // only the name is completed
        {"exec au", "exec aut", {text("Suggestions: autoexec.cfg autumn.cfg ")}},
        {"exec auto", "exec autoexec.cfg", {}},
        {"exec autod", "exec autod", {}}, // files only
        {"cmd.map e", "cmd.map e", {text("Suggestions: e1m1 e1m2 e2m1 ")}},
        {"cmd.map e2", "cmd.map e2m1", {}},
        {"cmd.map e1m1 h", "cmd.map e1m1 hard", {}}, // the second argument's own candidates
        {"cmd.rec a", "cmd.rec a", {}},              // no completion of its own: as in classic mode
        {"ec", "echo", {}},                          // names as in classic mode
        {"reset", "reset", {}},
        {"echo a; reset cmd.i", "echo a; reset cmd.int", {}},               // the last command's
        {"reset cmd.int;toggle  cmd.f", "reset cmd.int;toggle  cmd.f", {}}, // an empty first
        {"reset cmd.int;  toggle cmd.f", "reset cmd.int;  toggle cmd.float", {}},
        {"echo \"a;b\" cmd.i", "echo \"a;b\" cmd.i", {}}, // ';' in quotes: echo's line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        EXPECT_EQ(tab(line), c.lines);
        EXPECT_EQ(line, c.after);
    }
}

TEST_F(Extended, ScriptsThatRunEachOtherStopAtALineLimit) {
    // Each level runs the next one four times: 21,845 runs of it without the limit.
    writeFile("fan.cfg", "exec fan.cfg; exec fan.cfg; exec fan.cfg; exec fan.cfg\ncmd.int = 4\n");
    console->commandLine = "exec fan.cfg";
    console->execute();
    // The newest line is at the front. The error must be the last thing added: if the outer
    // scripts went on after it, their "cmd.int = 4" lines would stand before it.
    EXPECT_EQ(console->scrollback.front(),
              error("Function 'exec' Error: stopped after 10000 script lines: do "
                    "the scripts run each other?"));
    // The limit ends only the run that hit it; the next command starts with a fresh count, as does
    // the long script below.
    EXPECT_EQ(runOnce("echo again"), std::vector<ConsoleLine>{text("again")});
    std::string exact;
    // Exactly as many lines as are allowed, so the limit must stop the line after the 10000th and
    // not the 10000th itself.
    for (int i = 0; i < 10000; ++i)
        exact += "cmd.int = 5\n";
    writeFile("long.cfg", exact);
    console->commandLine = "exec long.cfg"; // pushes its echo out of the scrollback
    console->execute();
    for (const ConsoleLine& line : console->scrollback) // the newest 100: values, no error
        EXPECT_EQ(line, text("cmd.int: 5"));
    // The fixture starts with 3 and the script above sets 4, so 5 can only come from this one.
    EXPECT_EQ(integer.getInt(), 5);
}
