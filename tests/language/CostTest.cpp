// What long command lines cost: splitting at ';' and at spaces, and the
// names Tab suggests for a near miss of a long name, each ten times longer at
// most about fifteen times the time; and the banded edit distance against the
// plain one.
#include "CostRatio.h"
#include "TestSupport.h"

#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "language/NameDistance.h"
#include "language/Words.h"

#include <random>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

std::size_t gCalls = 0;
std::size_t gLastArgs = 0;

const char* recordFunction(std::vector<std::string>* args) {
    ++gCalls;
    gLastArgs = args->size();
    return "";
}

class Cost : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    void execute(const std::string& line) {
        gConsole->commandLine = line;
        gConsole->execute();
        gConsole->commandLine.clear();
    }
    CVar rec{"cost.rec", recordFunction};
};

// The line: `head`, then `unit` n times. Every run checks what the line did,
// so a faster split that splits differently fails too. The sizes keep both
// inputs in the processor's nearer caches, so that only the split's growth
// shows.
TEST_F(Cost, SplittingALineTenTimesLongerCostsAboutTenTimesTheTime) {
    struct Case {
        const char* what;
        bool extended;
        const char* head;
        const char* unit;
        std::size_t n;
        long callsPerUnit, calls; // cost.rec's calls: callsPerUnit * n + calls
        long argsPerUnit, args;   // of its last call, when it was called
    };
    const Case cases[] = {
        {"';' alone", true, "", ";", 100000, 0, 0, 0, 0},
        {"commands between ';'", true, "", " cost.rec a ;", 1000, 1, 0, 0, 1},
        {"arguments", false, "cost.rec", " a", 2000, 0, 1, 1, 0},
        {"empty arguments", false, "cost.rec", " ", 2000, 0, 1, 1, -1},
        {"arguments in extended mode", true, "cost.rec", " a", 2000, 0, 1, 1, 0},
        {"quoted words of a built-in", true, "echo", " \"a\"", 2000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.extended) {
            gConsole->enableExtendedMode();
            // The scrollback stays at 100 lines: ten times the commands would
            // otherwise keep ten times the lines, and their memory, not the
            // split, would show in the time.
            ConsoleFeatures features = ConsoleFeatures::extendedMode();
            features.longScrollback = false;
            ConsoleTesting::setFeatures(*gConsole, features);
        }
        const auto run = [&](std::size_t n) {
            std::string line = c.head;
            for (std::size_t i = 0; i < n; ++i)
                line += c.unit;
            gCalls = gLastArgs = 0;
            execute(line);
            const long count = static_cast<long>(n);
            ASSERT_EQ(static_cast<long>(gCalls), c.callsPerUnit * count + c.calls);
            if (gCalls > 0) {
                ASSERT_EQ(static_cast<long>(gLastArgs), c.argsPerUnit * count + c.args);
            }
        };
        EXPECT_LE(costRatio(run, c.n), kLinearRatio);
    }
}

// A declared name of n bytes and a word one letter off it: Tab's "Did you
// mean" finds the name however long it is, at a cost linear in its length.
TEST_F(Cost, TabOnANearMissOfALongNameCostsLinearTime) {
    gConsole->enableExtendedMode();
    std::vector<CVar> names;
    for (std::size_t n : {3000u, 30000u})
        names.emplace_back(("long." + std::string(n, 'n')).c_str(), 1);
    const auto run = [&](std::size_t n) {
        const std::string name = "long." + std::string(n, 'n');
        gConsole->commandLine = "lonh." + std::string(n, 'n'); // one substitution
        gConsole->cursorFromEnd = 0;
        gConsole->complete();
        ASSERT_EQ(gConsole->scrollback.front().text, "Did you mean: " + name);
    };
    EXPECT_LE(costRatio(run, 3000), kLinearRatio);
}

// The banded distance gives the plain distance wherever that is within the
// limit, and limit + 1 wherever it is not, on strings over a small alphabet
// (so that they are often near each other), of lengths around the limit.
std::size_t plainDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
}

TEST(EditDistance, TheBandGivesThePlainDistanceWithinTheLimit) {
    std::mt19937 random(12345);
    const auto word = [&](std::size_t most) {
        std::string s(random() % (most + 1), 'a');
        for (char& c : s)
            c = static_cast<char>('a' + random() % 3);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = word(9), b = word(9);
        const std::size_t limit = random() % 6;
        const std::size_t plain = plainDistance(a, b);
        SCOPED_TRACE(a + " / " + b + " within " + std::to_string(limit));
        ASSERT_EQ(editDistance(a, b, limit), plain <= limit ? plain : limit + 1);
    }
}

// Cutting at ';' outside quotes, after the search no longer restarts at each
// command: quotes that span a ';', one left open, spaces around commands.
TEST(Words, SplitCommandsCutsOnlyOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"", {}},
        {";;;", {}},
        {"a;b", {"a", "b"}},
        {"  a  ;  b c  ; ", {"a", "b c"}},
        {"echo \"x;y\";b", {"echo \"x;y\"", "b"}},
        {"a;echo \"x;y", {"a", "echo \"x;y"}},
        {"echo \"\\\";\";c", {"echo \"\\\";\"", "c"}},
        {"a\";\"b;c", {"a\";\"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitCommands(c.line), c.commands);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
