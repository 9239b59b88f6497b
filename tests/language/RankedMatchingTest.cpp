// Ranked matching in extended mode: how a name matches a typed word, and what
// Tab lists and completes with the ranks, recency and the short-word rule. An
// executable of its own: the registry holds exactly the names below.
#include "ConsoleFixture.h"
#include "ConsoleParts.h"
#include "language/NameRanking.h"

#include <vorlik/CVar.h>

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

const char* doesNothing(std::vector<std::string>*) {
    return "";
}

// "net" begins three names and starts a part of three.
class RankedNames : public testing::Environment {
public:
    void SetUp() override {
        for (const char* name :
             {"net.rate", "net.graph", "network.stats", "sv.net_limit", "cl.netgraph", "snd.rate",
              "gfx.ratio", "cl.drawfps", "ui.paragraph", "r.framerate", "ra.mode"})
            CVar(name, 1);
        CVar("net_reset", doesNothing);
        // More than half of all the names, "al" inside each.
        for (int i = 0; i < 40; ++i)
            CVar("sv.rival" + std::to_string(10 + i), i);
        registerBuiltins(); // help, exit, quit
    }
};
testing::Environment* const gNames = testing::AddGlobalTestEnvironment(new RankedNames);

ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}

} // namespace

TEST(MatchRank, PrefixThenWordStartThenSubstringThenSubsequence) {
    struct Case {
        const char* name;
        const char* word;
        bool ignoreCase;
        MatchRank rank;
    };
    const Case cases[] = {
        {"net.rate", "net", false, MatchRank::Prefix},
        {"net.rate", "", false, MatchRank::Prefix},
        {"sv.net_limit", "net", false, MatchRank::WordStart},
        {"sv.net_limit", "lim", false, MatchRank::WordStart}, // after '_'
        {"cl.netgraph", "graph", false, MatchRank::Substring},
        // A later word start beats an earlier substring.
        {"xnet.net", "net", false, MatchRank::WordStart},
        {"cl.drawfps", "dfps", false, MatchRank::Subsequence},
        {"cl.drawfps", "df", false, MatchRank::None},  // subsequences from the third character
        {"cl.drawfps", "spf", false, MatchRank::None}, // order counts
        {"Net.Rate", "net.r", false, MatchRank::None},
        {"Net.Rate", "net.r", true, MatchRank::Prefix},
        {"cl.NetGraph", "GRAPH", true, MatchRank::Substring},
        {"net", "net.rate", false, MatchRank::None}, // longer than the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.word);
        EXPECT_EQ(matchRank(c.name, c.word, c.ignoreCase), c.rank);
    }
}

class RankedMatching : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console->enableExtendedMode();
    }
    std::vector<ConsoleLine> tab(const char* line) {
        console->commandLine = line;
        console->cursorFromEnd = 0;
        return linesAddedBy([this] { console->processKey(9); });
    }
};

TEST_F(RankedMatching, TabRanksAndCompletes) {
    struct Case {
        const char* what;
        const char* line;
        const char* after;
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        {"prefixes extend to their common part, word starts listed after them",
         "net",
         "net",
         {text("Suggestions: net.rate net.graph network.stats sv.net_limit cl.netgraph "),
          {"net_reset ", LINE_FUNCTION}}},
        {"one prefix, no word start: completes as always", "netw", "network.stats", {}},
        {"a word start alone completes", "lim", "sv.net_limit", {}},
        {"a part that begins with the word hides the names holding it inside",
         "graph",
         "net.graph",
         {}},
        {"substrings where nothing begins the word",
         "raph",
         "raph",
         {text("Suggestions: net.graph cl.netgraph ui.paragraph ")}},
        {"a substring alone completes", "fps", "cl.drawfps", {}},
        {"subsequence from the third character", "clng", "cl.netgraph", {}},
        {"substrings before subsequences",
         "rap",
         "rap",
         {text("Suggestions: net.graph cl.netgraph ui.paragraph cl.drawfps ")}},
        {"a whole name stays", "snd.rate", "snd.rate", {}},
        {"matching none: did-you-mean",
         "gfx.ratoi",
         "gfx.ratoi",
         {text("Did you mean: gfx.ratio")}},
        {"arguments keep their own completion", "help net", "help net", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tab(c.line), c.lines);
        EXPECT_EQ(console->commandLine, c.after);
    }
}

// "iv" is inside most names and begins none (extended mode's "alias" begins
// with "al"): a list of them would be most of the registry.
TEST_F(RankedMatching, AShortWordInsideHalfTheNamesOffersOnlyItsStarts) {
    for (const ConsoleLine& line : tab("iv"))
        EXPECT_EQ(line.text.find("Suggestions"), std::string::npos) << line.text;
    EXPECT_EQ(console->commandLine, "iv");
    // From the third character on the same names are offered.
    const std::vector<ConsoleLine> three = tab("iva");
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(three[0].text.rfind("Suggestions: sv.rival10 sv.rival11 ", 0), 0u);
    // A two-letter word inside few names still offers them.
    EXPECT_EQ(tab("fp"), std::vector<ConsoleLine>{});
    EXPECT_EQ(console->commandLine, "cl.drawfps");
}

TEST_F(RankedMatching, TheNamesUsedLastComeFirstInTheirRank) {
    console->executeQuietly("ui.paragraph");
    console->executeQuietly("cl.netgraph = 2");
    EXPECT_EQ(tab("raph"),
              (std::vector<ConsoleLine>{text("Suggestions: cl.netgraph ui.paragraph net.graph ")}));
    // Recency orders within a rank, never across: the prefixes stay first.
    EXPECT_EQ(tab("net"),
              (std::vector<ConsoleLine>{
                  text("Suggestions: net.rate net.graph network.stats cl.netgraph sv.net_limit "),
                  {"net_reset ", LINE_FUNCTION}}));
}

TEST_F(RankedMatching, ClassicModeMatchesPrefixesOnly) {
    ConsoleTesting::setFeatures(*console, ConsoleFeatures{});
    EXPECT_EQ(tab("graph"), std::vector<ConsoleLine>{});
    EXPECT_EQ(console->commandLine, "graph");
}
