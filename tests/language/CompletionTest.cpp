// Tab completion against a registry whose names this executable alone decides.
#include "CompletionNames.h"
#include "ConsoleFixture.h"

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// The initialiser is what matters here: it hands the environment to googletest during static
// initialisation, before any test starts. Googletest then owns the object, runs its SetUp once
// ahead of the first test and deletes it itself, so nothing here may delete it.
testing::Environment* const gNames = testing::AddGlobalTestEnvironment(new CompletionNames);

// Names stand in the order CompletionNames registers them, each followed by a space, as the
// console prints them. Variables and functions are kept apart because they arrive as separate
// lines with different flags; a name added to the registry has to be added here in the same place.
const std::string kAllVariables = "console.overlay console.blend console.max_lines triangle.size "
                                  "triangle.size.max Mixed.Case mixed.other ";
const std::string kAllFunctions = "help exit quit add fnx.one fnx.two ";

} // namespace

class Completion : public ConsoleTest {};

TEST_F(Completion, ExtendsTheLineAndListsSuggestions) {
    struct Case {
        const char* line;
        const char* after;
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        // One match: the whole name, no trailing space, nothing listed.
        {"console.b", "console.blend", {}},
        {"console.m", "console.max_lines", {}},
        {"triangle.size.", "triangle.size.max", {}},
        {"e", "exit", {}},
        {"q", "quit", {}},
        {"a", "add", {}},
        {"h", "help", {}},
        {"fnx.o", "fnx.one", {}},

        // Several: listed in creation order, then the common prefix.
        {"con",
         "console.",
         {{"Suggestions: console.overlay console.blend console.max_lines ", LINE_TEXT}}},
        {"c",
         "console.",
         {{"Suggestions: console.overlay console.blend console.max_lines ", LINE_TEXT}}},
        {"console.",
         "console.",
         {{"Suggestions: console.overlay console.blend console.max_lines ", LINE_TEXT}}},
        {"tri", "triangle.size", {{"Suggestions: triangle.size triangle.size.max ", LINE_TEXT}}},
        {"fn", "fnx.", {{"Suggestions: fnx.one fnx.two ", LINE_FUNCTION}}},
        {"fnx.", "fnx.", {{"Suggestions: fnx.one fnx.two ", LINE_FUNCTION}}},
        {"", "", {{"Suggestions: " + kAllVariables, LINE_TEXT}, {kAllFunctions, LINE_FUNCTION}}},

        // A whole name does nothing, even with longer names below it.
        {"console.blend", "console.blend", {}},
        {"triangle.size", "triangle.size", {}},
        {"help", "help", {}},

        // More than a name finds nothing.
        {"console.blend = 1", "console.blend = 1", {}},
        {"console.b = 1", "console.b = 1", {}},
        {"add 1 2", "add 1 2", {}},
        {"console.blend ", "console.blend ", {}},
        {"con ", "con ", {}},
        {" con", " con", {}},

        // No name begins with the line.
        {"x", "x", {}},
        {"console.blendx", "console.blendx", {}},

        // Bytes compared as stored: no folding of case.
        {"M", "Mixed.Case", {}},
        {"m", "mixed.other", {}},
        {"MIXED", "MIXED", {}},
        {"Mixed.case", "Mixed.case", {}},
        {"Con", "Con", {}},
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing spaces visible in a failure message, since "con",
        // "con " and " con" are different cases.
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        console->commandLine = c.line;
        EXPECT_EQ(linesAddedBy([this] { console->complete(); }), c.lines);
        EXPECT_EQ(console->commandLine, c.after);
    }
}

// The first Tab extends "con" to "console."; the second starts from "console.", which is already
// the common prefix of the three names, so the line stays and the same list is printed again.
TEST_F(Completion, TabAgainRepeatsTheSuggestions) {
    const ConsoleLine suggestions{"Suggestions: console.overlay console.blend console.max_lines ",
                                  LINE_TEXT};
    console->commandLine = "con";
    EXPECT_EQ(linesAddedBy([this] {
                  console->processKey(9);
                  console->processKey(9);
              }),
              (std::vector<ConsoleLine>{suggestions, suggestions}));
    EXPECT_EQ(console->commandLine, "console.");
}

TEST_F(Completion, TabKeepsHistoryBrowsingAndScrolling) {
    // Neither "con" nor "tri" is a whole name, yet both lines enter the history, which is all the
    // test needs from them.
    run("con");
    run("tri");
    console->commandLine = "partial";
    // The first step back shows "tri" and puts "partial" aside as the unfinished line; it has to
    // come back at the end.
    console->historyBack();
    console->historyBack(); // "con"
    console->scrollUp(30);

    console->processKey(9);
    EXPECT_EQ(console->commandLine, "console.");
    // Still two steps back: completing a recalled line changes only the text being edited, not the
    // place in the history or the scroll position.
    EXPECT_EQ(console->historyIndex, 2);
    EXPECT_EQ(console->scrollOffset, 30);

    console->historyForward();
    EXPECT_EQ(console->commandLine, "tri") << "browsing went on from where it was";
    console->historyForward();
    EXPECT_EQ(console->commandLine, "partial");
}
