// Colour escapes read into the text that shows and its runs; the display's
// line filter; and what a console does with both: severities printed from
// code, the log's plain text, and the filter variables of extended mode.
#include "ConsoleFixture.h"
#include "output/LineFilter.h"
#include "output/LogFile.h"
#include "output/StyledText.h"

#include <vorlik/CVarTrie.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// A run as the table writes it: its shown text, and its colour as 0..255 per
// channel, or -1 for the line's own colour.
struct Piece {
    std::string text;
    // All three stay at -1 together, so a row such as {"plain"} stands for a run in the line's own
    // colour without spelling it out.
    int r = -1, g = -1, b = -1;
};

// Cuts each run's text out of the shown text by its begin and length. A run that begins past the
// end of the text makes substr throw, which fails the test rather than passing unseen.
std::vector<Piece> runsOf(const StyledText& s) {
    std::vector<Piece> runs;
    for (const StyledRun& run : s.runs) {
        Piece r{s.text.substr(run.begin, run.length)};
        if (!run.lineColor) {
            // The half rounds to the nearest whole number. The cast alone cuts off the fraction,
            // so a channel stored as 205/255 that multiplies back to just under 205 would read as
            // 204.
            r.r = static_cast<int>(run.r * 255.0f + 0.5f);
            r.g = static_cast<int>(run.g * 255.0f + 0.5f);
            r.b = static_cast<int>(run.b * 255.0f + 0.5f);
        }
        runs.push_back(r);
    }
    return runs;
}

// Turns a list of runs into one string, so two lists compare with a plain EXPECT_EQ and a failure
// prints both readably. {"a"}, {"b", 205, 0, 0} becomes "[a] [b](205,0,0) ".
std::string describe(const std::vector<Piece>& runs) {
    std::string out;
    for (const Piece& r : runs) {
        out += "[" + r.text + "]";
        // Red alone decides, because runsOf sets either all three channels or none.
        if (r.r >= 0)
            out += "(" + std::to_string(r.r) + "," + std::to_string(r.g) + "," +
                   std::to_string(r.b) + ")";
        out += " ";
    }
    return out;
}

// Each row goes through parseStyled once and is held against three things: the text left after the
// escapes, the runs with their colours, and the rule that the runs cover that text exactly.
TEST(StyledText, EscapesToRuns) {
    // Several rows guard number handling. 4294967327 is 2^32 + 31, so a code kept in 32 bits would
    // wrap round to 31 and turn the text red; the row expects no colour. A 38 that is cut short or
    // out of range changes nothing and takes the rest of its own sequence with it, while a colour
    // set by an earlier sequence stays.
    const struct {
        const char* name;
        std::string in;
        // A sequence that never finishes loses only its ESC byte; the characters after it show as
        // ordinary text.
        std::string shown;
        // Neighbours of equal colour are one run, even when different codes set that colour: 31
        // and 38;5;1 both give 205,0,0.
        std::vector<Piece> runs;
    } cases[] = {
        {"no escape", "plain", "plain", {{"plain"}}},
        {"empty", "", "", {}},
        {"red then reset", "a\x1b[31mb\x1b[0mc", "abc", {{"a"}, {"b", 205, 0, 0}, {"c"}}},
        {"ESC[m resets", "\x1b[32mg\x1b[mx", "gx", {{"g", 0, 205, 0}, {"x"}}},
        {"39 is the line's colour", "\x1b[34mb\x1b[39mx", "bx", {{"b", 0, 0, 238}, {"x"}}},
        {"bright 90..97", "\x1b[90ma\x1b[97mb", "ab", {{"a", 127, 127, 127}, {"b", 255, 255, 255}}},
        {"bold brightens 30..37",
         "\x1b[1;31ma\x1b[22mb",
         "ab",
         {{"a", 255, 0, 0}, {"b", 205, 0, 0}}},
        {"bold after the colour",
         "\x1b[33ma\x1b[1mb",
         "ab",
         {{"a", 205, 205, 0}, {"b", 255, 255, 0}}},
        {"bold alone keeps the line's colour", "\x1b[1mx", "x", {{"x"}}},
        {"bold leaves 256-colour entries", "\x1b[1;38;5;1mx", "x", {{"x", 205, 0, 0}}},
        {"0 ends bold", "\x1b[1m\x1b[0;31mx", "x", {{"x", 205, 0, 0}}},
        {"256: system", "\x1b[38;5;12mx", "x", {{"x", 92, 92, 255}}},
        {"256: cube",
         "\x1b[38;5;196mx\x1b[38;5;67my",
         "xy",
         {{"x", 255, 0, 0}, {"y", 95, 135, 175}}},
        {"256: greys",
         "\x1b[38;5;232mx\x1b[38;5;255my",
         "xy",
         {{"x", 8, 8, 8}, {"y", 238, 238, 238}}},
        {"256: past 255 changes nothing", "\x1b[31m\x1b[38;5;256mx", "x", {{"x", 205, 0, 0}}},
        {"256: huge", "\x1b[38;5;99999999999999999999mx", "x", {{"x"}}},
        {"256: index missing", "\x1b[38;5mx", "x", {{"x"}}},
        {"truecolour", "\x1b[38;2;1;2;3mx", "x", {{"x", 1, 2, 3}}},
        {"truecolour, a part missing", "\x1b[32m\x1b[38;2;1;2mx", "x", {{"x", 0, 205, 0}}},
        {"truecolour, no parts", "\x1b[38;2mx", "x", {{"x"}}},
        {"truecolour, a part past 255", "\x1b[38;2;1;256;3mx", "x", {{"x"}}},
        {"after a broken 38 the rest goes", "\x1b[38;2;1;2;999;31mx", "x", {{"x"}}},
        {"38 with an unknown kind", "\x1b[38;7;31mx", "x", {{"x"}}},
        {"codes after a good 38 apply", "\x1b[38;5;1;39mx", "x", {{"x"}}},
        {"empty parameters are 0", "\x1b[31;mx", "x", {{"x"}}},
        {"huge code", "\x1b[4294967327mx", "x", {{"x"}}},
        {"backgrounds are read and ignored", "\x1b[41;31;47mx", "x", {{"x", 205, 0, 0}}},
        {"48 takes its parameters", "\x1b[48;5;31mx\x1b[48;2;31;32;33mx", "xx", {{"xx"}}},
        {"58 takes its parameters", "\x1b[58;5;32mx", "x", {{"x"}}},
        {"other codes ignored", "\x1b[4;7;31;9mx", "x", {{"x", 205, 0, 0}}},
        {"a non-SGR CSI goes whole", "a\x1b[2Kb\x1b[10;20Hc\x1b[?25ld", "abcd", {{"abcd"}}},
        {"a private SGR changes nothing", "\x1b[?31mx", "x", {{"x"}}},
        {"sub-parameters change nothing", "\x1b[38:2::1:2:3mx", "x", {{"x"}}},
        {"an intermediate byte: not SGR", "\x1b[31 mx", "x", {{"x"}}},
        {"lone ESC at the end", "ab\x1b", "ab", {{"ab"}}},
        {"ESC without '['",
         "a\x1b"
         "Zb\x1b\x1b[31mc",
         "aZbc",
         {{"aZb"}, {"c", 205, 0, 0}}},
        {"unfinished at the end shows", "a\x1b[31", "a[31", {{"a[31"}}},
        {"unfinished, then text", "\x1b[31\nx", "[31\nx", {{"[31\nx"}}},
        {"broken by another ESC", "\x1b[3\x1b[32mx", "[3x", {{"[3"}, {"x", 0, 205, 0}}},
        {"broken by a high byte", "\x1b[3\xffm", "[3\xffm", {{"[3\xffm"}}},
        {"only escapes", "\x1b[31m\x1b[0m", "", {}},
        {"same colour twice is one run", "\x1b[31ma\x1b[31mb", "ab", {{"ab", 205, 0, 0}}},
        {"back to the same colour by another code",
         "\x1b[31ma\x1b[38;5;1mb",
         "ab",
         {{"ab", 205, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StyledText s = parseStyled(c.in);
        EXPECT_EQ(s.text, c.shown);
        // plainText must agree with the text parseStyled gives, as the two are separate ways to
        // the same result.
        EXPECT_EQ(plainText(c.in), c.shown);
        EXPECT_EQ(describe(runsOf(s)), describe(c.runs));
        // Runs must follow each other from 0 with no gap, overlap or empty run. For "abc" in three
        // runs the begins are 0, 1 and 2, and the sum ends at 3, the size of the text. Text that
        // is empty has no runs, so the sum stays 0.
        std::size_t covered = 0;
        for (const StyledRun& run : s.runs) {
            EXPECT_EQ(run.begin, covered);
            EXPECT_GT(run.length, 0u);
            covered += run.length;
        }
        EXPECT_EQ(covered, s.text.size());
    }
}

// A million-digit number, a million parameters, and a CSI that never ends:
// each read once, with what a bounded reading gives.
TEST(StyledText, LongSequencesAreReadWhole) {
    EXPECT_EQ(parseStyled("\x1b[" + std::string(1000000, '9') + "mx").text, "x");
    // Every empty parameter counts as 0, a reset, so only the 31 after the last semicolon colours
    // the x. A reader that stopped at some number of parameters would miss it.
    EXPECT_EQ(describe(runsOf(parseStyled("\x1b[" + std::string(1000000, ';') + "31mx"))),
              describe({{"x", 205, 0, 0}}));
    // With no final byte the sequence is unfinished, so everything but the ESC is expected to
    // show.
    const std::string unfinished = "\x1b[" + std::string(1000000, '1');
    EXPECT_EQ(parseStyled(unfinished).text, unfinished.substr(1));
}

// The entries sit at the edges of the three ranges: 0 to 15, the colour cube from 16 to 231, and
// the greys from 232 to 255. In the cube, n - 16 is read as red * 36 + green * 6 + blue, each 0 to
// 5: 46 gives 30, which is green 5 alone. The greys climb by 10 from 8, so 255 gives 8 + 23 * 10 =
// 238.
TEST(StyledText, PaletteCorners) {
    const struct {
        int n, r, g, b;
    } cases[] = {{0, 0, 0, 0},   {7, 229, 229, 229},  {8, 127, 127, 127}, {15, 255, 255, 255},
                 {16, 0, 0, 0},  {21, 0, 0, 255},     {46, 0, 255, 0},    {231, 255, 255, 255},
                 {232, 8, 8, 8}, {255, 238, 238, 238}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        int rgb[3];
        paletteColor(c.n, rgb);
        EXPECT_EQ(rgb[0], c.r);
        EXPECT_EQ(rgb[1], c.g);
        EXPECT_EQ(rgb[2], c.b);
    }
}

// A line has to pass both the severity and the text: with 1 and "disk", an error "net down" fails
// on the text and a plain "disk fine" on the severity. Echoed commands pass whatever the filter
// says. The text is sought without regard to case in what shows, so "31m" misses a finished escape
// while "[31" finds an unfinished one.
TEST(LineFilter, SeverityAndText) {
    const struct {
        int minSeverity;
        const char* text;
        ConsoleLine line;
        bool shown;
    } cases[] = {
        {0, "", {"anything", LINE_TEXT}, true},
        {1, "", {"info", LINE_TEXT}, false},
        {1, "", {"warned", LINE_TEXT | LINE_WARNING}, true},
        {1, "", {"failed", LINE_ERROR}, true},
        {2, "", {"warned", LINE_TEXT | LINE_WARNING}, false},
        {2, "", {"failed", LINE_ERROR}, true},
        {2, "", {"both bits", LINE_WARNING | LINE_ERROR}, true},
        {2, "", {"a listed function", LINE_FUNCTION}, false},
        {2, "", {"echo", LINE_COMMAND | LINE_HIDDEN}, true},
        {0, "", {"", LINE_TEXT}, true},
        {0, "tex", {"some TEXT here", LINE_TEXT}, true},
        {0, "TeX", {"some text here", LINE_TEXT}, true},
        {0, "txt", {"some text here", LINE_TEXT}, false},
        {0, "x", {"", LINE_TEXT}, false},
        {0, "red", {"\x1b[31mre\x1b[0md", LINE_TEXT}, true},
        {0, "31m", {"\x1b[31mred", LINE_TEXT}, false},
        {0, "[31", {"\x1b[31", LINE_TEXT}, true},
        {0, "nosuch", {"echo", LINE_COMMAND | LINE_HIDDEN}, true},
        {1, "disk", {"disk full", LINE_ERROR}, true},
        {1, "disk", {"disk fine", LINE_TEXT}, false},
        {1, "disk", {"net down", LINE_ERROR}, false},
        {0, "\xe9t\xe9", {"\xc9T\xc9 \xe9t\xe9", LINE_TEXT}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minSeverity << " '" << c.text << "' " << c.line.text);
        LineFilter filter;
        filter.minSeverity = c.minSeverity;
        filter.text = c.text;
        EXPECT_EQ(filter.shows(c.line), c.shown);
    }
}

// The log file is binary: read it as bytes on every platform.
std::string logBytes() {
    // A file that can't be opened gives an empty string, the same as an empty log.
    std::string bytes;
    if (std::FILE* f = std::fopen(LogFile::kName, "rb")) {
        char buffer[4096];
        std::size_t n;
        // Only the n bytes just read are appended, since the last read usually fills less than the
        // whole buffer.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

class StyledConsoleTest : public ConsoleTest {};

TEST_F(StyledConsoleTest, SeveritiesCarryTheirFlags) {
    const struct {
        Severity severity;
        int flags;
    } cases[] = {{Severity::Info, LINE_TEXT},
                 {Severity::Warning, LINE_TEXT | LINE_WARNING},
                 {Severity::Error, LINE_TEXT | LINE_ERROR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.severity));
        // The flags are checked twice, from severityFlags itself and on the line that print adds,
        // so the two can't drift apart.
        EXPECT_EQ(Console::severityFlags(c.severity), c.flags);
        EXPECT_EQ(linesAddedBy([&] { console->print(c.severity, "n=%d %s", 7, "x"); }),
                  (std::vector<ConsoleLine>{{"n=7 x", c.flags}}));
    }
    // A null format adds no line at all, not an empty one.
    EXPECT_EQ(linesAddedBy([&] { console->print(Severity::Warning, nullptr); }),
              std::vector<ConsoleLine>{});
    // Formatted text is cut to its first 1,023 characters, and the cut line still carries its
    // severity flags.
    const std::string longText(1500, 'w');
    EXPECT_EQ(linesAddedBy([&] { console->print(Severity::Error, "%s", longText.c_str()); }),
              (std::vector<ConsoleLine>{{std::string(1023, 'w'), LINE_TEXT | LINE_ERROR}}));
}

// Classic mode logs every byte, as it always has; extended mode logs what the
// screen shows, the escapes taken out. The scrollback keeps them either way.
TEST_F(StyledConsoleTest, TheLogKeepsPlainTextInExtendedMode) {
    // Holds both a colour escape and "\x1b[2K", which is no colour code, so the plain log has to
    // lose the two kinds alike.
    const std::string coloured = "\x1b[31mred\x1b[0m and \x1b[2Kplain";
    ASSERT_TRUE(console->setLogFile(true));
    console->addLine(coloured.c_str(), LINE_TEXT);
    console->setLogFile(false);
    EXPECT_EQ(logBytes(), coloured + "\n");
    // The second comparison is against the whole file, so no bytes of the classic half may be left
    // in it.
    std::remove(LogFile::kName);
    console->enableExtendedMode();
    ASSERT_TRUE(console->setLogFile(true));
    console->addLine(coloured.c_str(), LINE_TEXT);
    console->print(Severity::Warning, "\x1b[33mlow\x1b[m disk");
    console->commandLine = "echo \x1b[32mgreen";
    // 13 is the carriage return, which runs the command line. It logs two lines, the echoed
    // command after "] " and then its output, and both must come out plain.
    console->processKey(13);
    console->setLogFile(false);
    EXPECT_EQ(logBytes(), "red and plain\n"
                          "low disk\n"
                          "] echo green\n"
                          "green\n");
    // Index 0 is the newest line, the output of echo, with its escape still in place.
    EXPECT_EQ(console->scrollback[0].text, "\x1b[32mgreen");
}

// Without extended mode neither variable is registered or saved. A fresh
// process, so that no other test has registered them.
TEST_F(StyledConsoleTest, ClassicModeDeclaresNoFilterVariable) {
    EXPECT_EXIT(
        {
            delete console;
            console = newConsole();
            console->render();
            delete console;
            const std::string saved = readFile("cvar.ini");
            const bool clean = saved.find("console.filter_severity") == std::string::npos &&
                               saved.find("console.filter") == std::string::npos &&
                               !cvarExists("console.filter_severity") &&
                               !cvarExists("console.filter");
            std::exit(clean ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// In extended mode both are declared, within their bounds.
TEST_F(StyledConsoleTest, FilterVariablesOfExtendedMode) {
    console->enableExtendedMode();
    TrieNode* severity = gCVarTrie.findLeaf("console.filter_severity");
    TrieNode* filter = gCVarTrie.findLeaf("console.filter");
    ASSERT_NE(severity, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(severity->cvar->type, CVAR_INT);
    EXPECT_EQ(filter->cvar->type, CVAR_STRING);
    // The rows run in order on one console, and each starts from the value the row before it left.
    // The 2 after "= 5" could be a clamp or a refusal, but -1 turning that 2 into 0 can only be a
    // clamp.
    const struct {
        const char* line;
        std::string shown;
    } cases[] = {
        {"console.filter_severity = 2", "console.filter_severity: 2"},
        {"console.filter_severity = 5", "console.filter_severity: 2"}, // within its bounds
        {"console.filter_severity = -1", "console.filter_severity: 0"},
        {"console.filter = disk", "console.filter: disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto added = linesAddedBy([&] {
            console->commandLine = c.line;
            console->processKey(13);
        });
        // Stops the test here when nothing was added, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(added.empty());
        EXPECT_EQ(added.back().text, c.shown);
    }
    // Reads the variables themselves, not the printed replies: the last rows left the severity at
    // 0 and the text at "disk".
    EXPECT_EQ(severity->cvar->getInt(), 0);
    EXPECT_EQ(filter->cvar->getString(), "disk");
    cvarSetFromText(filter->cvar, ""); // the registry outlives the test
}

} // namespace
} // namespace test
} // namespace vorlik
