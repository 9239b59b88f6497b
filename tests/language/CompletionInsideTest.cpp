// Tab with the cursor inside the line, and in extended mode the line of names
// nearest to a text that no registered name begins with. An executable of its
// own: extended mode's names never reach classic mode's completion tests.
#include "CompletionNames.h"
#include "ConsoleFixture.h"
#include "ConsoleParts.h"
#include "language/NameDistance.h"

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// The names of classic mode's completion tests; extended mode adds its own.
testing::Environment* const gNames = testing::AddGlobalTestEnvironment(new CompletionNames);

} // namespace

class CompletionInside : public ConsoleTest {};

TEST_F(CompletionInside, CompletesTheTextBeforeTheCursorAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string line;
        std::size_t fromEnd; // the cursor, counted from the end
        std::string after;
        std::size_t cursor; // characters before it afterwards
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        {"one match", "console.b = 0.5", 6, "console.blend = 0.5", 13, {}},
        {"common prefix",
         "con = 1",
         4,
         "console. = 1",
         8,
         {{"Suggestions: console.overlay console.blend console.max_lines ", LINE_TEXT}}},
        {"a whole name", "help me", 3, "help me", 4, {}},
        {"nothing begins with it", "zz.top", 3, "zz.top", 3, {}},
        {"at the start: every name",
         "x",
         1,
         "x",
         0,
         {{"Suggestions: console.overlay console.blend console.max_lines triangle.size "
           "triangle.size.max Mixed.Case mixed.other ",
           LINE_TEXT},
          {"help exit quit add fnx.one fnx.two ", LINE_FUNCTION}}},
        {"at the end as in classic mode",
         "tri",
         0,
         "triangle.size",
         13,
         {{"Suggestions: triangle.size triangle.size.max ", LINE_TEXT}}},
        {"the rest may be anything", "fnx.o\x01\xff", 2, "fnx.one\x01\xff", 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console->commandLine = c.line;
        console->cursorFromEnd = c.fromEnd;
        EXPECT_EQ(linesAddedBy([this] { console->processKey(9); }), c.lines);
        EXPECT_EQ(console->commandLine, c.after);
        EXPECT_EQ(console->promptCursorColumn() - 2, c.cursor);
    }
}

TEST_F(CompletionInside, ClassicModeAddsNoDidYouMeanLine) {
    for (const char* line : {"consle.blend", "hlp", "triangle.sise"}) {
        console->commandLine = line;
        EXPECT_EQ(linesAddedBy([this] { console->complete(); }), std::vector<ConsoleLine>{});
    }
}

TEST_F(CompletionInside, DidYouMeanListsTheNearestNamesInExtendedMode) {
    console->enableExtendedMode();
    // Ranked matching would complete the slips below that keep the name's
    // characters in order ("qit" to quit); here the line of nearest names alone.
    ConsoleFeatures features = ConsoleFeatures::extendedMode();
    features.rankedMatching = false;
    ConsoleTesting::setFeatures(*console, features);
    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        {"consle.blend", {{"Did you mean: console.blend", LINE_TEXT}}},
        {"cnsole.blnd", {{"Did you mean: console.blend", LINE_TEXT}}},
        // Nearest first; at the same distance in registry order; three at most.
        {"triangle.sise", {{"Did you mean: triangle.size", LINE_TEXT}}},
        {"xelp", {{"Did you mean: help, exec", LINE_TEXT}}}, // "exit" is four edits away
        // Only the first word counts, and only when no name begins with it.
        {"consle.blend = 0.5", {{"Did you mean: console.blend", LINE_TEXT}}},
        {"help me", {}},
        {"qit", {{"Did you mean: quit, exit, add", LINE_TEXT}}},
        {"fnx.xne", {{"Did you mean: fnx.one, fnx.two", LINE_TEXT}}},
        // Case costs no edit; a name in another case is no slip (Tab completes it).
        {"mixed.cose", {{"Did you mean: Mixed.Case", LINE_TEXT}}},
        {"MIXED.COSE", {{"Did you mean: Mixed.Case", LINE_TEXT}}},
        {"mixed.case", {}},
        // Nothing within three edits: no line.
        {"zzzzzzzzzz", {}},
        {"console.blend = 0.5", {}},
        // Lines some name begins with complete as before, with no such line.
        {"console.b", {}},
        {"help", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console->commandLine = c.line;
        EXPECT_EQ(linesAddedBy([this] { console->complete(); }), c.lines);
    }
    console->commandLine = "zzzzzz = console.blnd";
    console->cursorFromEnd = 16;
    EXPECT_EQ(linesAddedBy([this] { console->complete(); }), std::vector<ConsoleLine>{})
        << "only the text before the cursor counts: \"zzzzzz\" is far from every name";
    console->commandLine = "qit now";
    console->cursorFromEnd = 4;
    EXPECT_EQ(linesAddedBy([this] { console->complete(); }),
              (std::vector<ConsoleLine>{{"Did you mean: quit, exit, add", LINE_TEXT}}));
    EXPECT_EQ(console->commandLine, "qit now");
}

TEST(EditDistance, BoundedLevenshtein) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t limit, distance;
    };
    const Case cases[] = {
        {"", "", 3, 0},
        {"abc", "abc", 3, 0},
        {"abc", "abd", 3, 1},
        {"abc", "ab", 3, 1},
        {"ab", "abc", 3, 1},
        {"abc", "bca", 3, 2},
        {"kitten", "sitting", 3, 3},
        {"kitten", "sitting", 2, 3},
        {"", "abcd", 3, 4},
        {"abcdefgh", "hgfedcba", 3, 4},
        {"a", "b", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(editDistance(c.a, c.b, c.limit), c.distance);
    }
}
