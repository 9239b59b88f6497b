/*
 * Checks the UTF-8 functions from single characters up to whole texts: decoding, encoding and
 * repair first, then stepping, cell widths, word characters, cuts, clusters and runs of marks.
 * Fixed tables pin the edges of the encoding, while seeded random texts compare two ways of
 * reaching the same answer. Decoding one character at a time is the yardstick for the cell
 * scanner, so a fault in `decodeUtf8` or `cellWidth` can show up in that test as well.
 */
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vorlik {
namespace {

// Moves on by the size `decodeUtf8` reports, so that size must be at least 1 even for a bad byte,
// or the loop would never end.
std::vector<char32_t> decodeAll(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t at = 0, size = 0; at < text.size(); at += size)
        out.push_back(decodeUtf8(text.data(), text.size(), at, &size));
    return out;
}

const char32_t R = kReplacementCharacter;

TEST(Utf8, DecodesWellFormedAndReplacesEachBadByte) {
    // A bad sequence gives one replacement per byte, not one for the whole: E6 97 cut short yields
    // two, and decoding picks up again at the next good lead byte. Some literals are split because
    // a hex escape swallows every hex digit after it, so "\x80a" would be a single escape.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<char32_t> expected;
    } cases[] = {
        {"ascii", "az", {'a', 'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE6\x97\xA5", {0x65E5}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"stray continuation",
         "\x80"
         "a",
         {R, 'a'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four", "\xF0\x80\x80\xAF", {R, R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"F5 lead", "\xF5\x80", {R, R}},
        {"cut at the end", "a\xE6\x97", {'a', R, R}},
        {"cut before a good one",
         "\xE6\x97"
         "\xC3\xA9",
         {R, R, 0xE9}},
        {"FF", "\xFF", {R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.bytes), c.expected);
        // Validity is derived from the expected characters: a text is valid when no replacement is
        // among them. This holds only while no row contains a well-formed U+FFFD, which is valid
        // yet decodes to the same value.
        EXPECT_EQ(isValidUtf8(c.bytes),
                  std::find(c.expected.begin(), c.expected.end(), R) == c.expected.end());
    }
}

TEST(Utf8, RepairKeepsGoodTextAndReplacesBadBytes) {
    EXPECT_EQ(repairUtf8("caf\xC3\xA9 \xD0\x96"), "caf\xC3\xA9 \xD0\x96");
    EXPECT_EQ(repairUtf8("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(repairUtf8("\xE6\x97"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // A surrogate, a value past U+10FFFF and a lone lead byte must all come out as valid text.
    EXPECT_TRUE(isValidUtf8(repairUtf8("\xED\xA0\x80\xF4\x90\x80\x80\xC0")));
}

TEST(Utf8, AppendRoundTripsEveryScalarValue) {
    // Takes every value below 0x10000, where the one-, two- and three-byte forms lie, and then
    // every 61st of the four-byte ones to keep the run short.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x10000 ? 1 : 61)) {
        // Surrogates are not scalar values; `appendUtf8` writes U+FFFD for them, so they could not
        // come back unchanged.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string text;
        appendUtf8(text, cp);
        std::size_t size = 0;
        ASSERT_EQ(decodeUtf8(text.data(), text.size(), 0, &size), cp);
        // For U+FFFD itself only the size tells a good round trip from a replaced bad byte: 3
        // against 1.
        ASSERT_EQ(size, text.size());
    }
    std::string bad;
    appendUtf8(bad, 0xD800);
    appendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Forward and backward steps visit the same offsets, on good and bad bytes.
TEST(Utf8, StepsForwardAndBackAgree) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(7);
    // Pieces may join into a character when they meet: E6 97 followed by 80 is a complete one. No
    // piece holds a zero byte, so each can be appended as a C string; the fifth place is for the
    // terminator after four bytes.
    const char pieces[][5] = {"a",    "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
                              "\x80", "\xE6\x97", "\xF0",         "\xED\xA0\x80",
                              "\xFF"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = random() % 8; i > 0; --i)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        // Both lists include 0 and the text's length, so an empty text gives {0} either way.
        std::vector<std::size_t> forward{0};
        while (forward.back() < text.size())
            forward.push_back(nextCharacter(text, forward.back()));
        std::vector<std::size_t> backward{text.size()};
        while (backward.back() > 0)
            backward.push_back(previousCharacter(text, backward.back()));
        std::reverse(backward.begin(), backward.end());
        ASSERT_EQ(forward, backward) << testing::PrintToString(text);
    }
}

TEST(Utf8, CellsOfTheGrid) {
    // Cells are neither bytes nor characters: 日本 is 6 bytes and 2 characters but 4 cells, and a
    // combining mark adds none to the letter before it.
    struct Case {
        const char* text;
        std::size_t cells;
    } cases[] = {
        {"abc", 3},
        {"caf\xC3\xA9", 4},              // é precomposed
        {"cafe\xCC\x81", 4},             // e and a combining acute
        {"\xD0\x96\xD1\x83\xD0\xBA", 3}, // Жук
        {"\xCE\xA9", 1},                 // Ω
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4}, // 日本
        {"\xEF\xBC\xA1", 2},             // fullwidth A
        {"\xE2\x80\x8B", 0},             // zero-width space
        {"\xF0\x9F\x98\x80", 2},         // an emoji
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cellCount(c.text), c.cells);
    }
}

TEST(Utf8, WordCharactersOfAnyScript) {
    // The combining acute U+0301 counts as part of a word, so a letter written with a separate
    // accent doesn't break it; U+0663 is a digit outside ASCII.
    for (char32_t cp : {char32_t('a'), char32_t('Z'), char32_t('7'), char32_t(0xE9),
                        char32_t(0x416), char32_t(0x65E5), char32_t(0x301), char32_t(0x663)})
        EXPECT_TRUE(isWordCharacter(cp)) << std::hex << cp;
    // The underscore is no word character here, and neither is the replacement that a bad byte
    // decodes to.
    for (char32_t cp :
         {char32_t(' '), char32_t('.'), char32_t('_'), char32_t(0x3000), char32_t(0x2014), R})
        EXPECT_FALSE(isWordCharacter(cp)) << std::hex << cp;
}

TEST(Utf8, BytesArrivingOneAtATime) {
    // A prefix is Incomplete only while some next byte could still finish it. The second byte can
    // already settle that: E0 80 would be overlong, ED A0 a surrogate and F4 90 past U+10FFFF, so
    // these are Bad without waiting for more.
    const struct Case {
        std::string bytes;
        Utf8Prefix state;
    } cases[] = {
        {"\xD0", Utf8Prefix::Incomplete},
        {"\xD0\xB4", Utf8Prefix::Complete},
        {"\xE0", Utf8Prefix::Incomplete},
        {"\xE0\xA0", Utf8Prefix::Incomplete},
        {"\xE0\x80", Utf8Prefix::Bad},
        {"\xED\x9F", Utf8Prefix::Incomplete},
        {"\xED\xA0", Utf8Prefix::Bad},
        {"\xF0\x8F", Utf8Prefix::Bad},
        {"\xF0\x90\x80", Utf8Prefix::Incomplete},
        {"\xF4\x8F\xBF\xBF", Utf8Prefix::Complete},
        {"\xF4\x90", Utf8Prefix::Bad},
        {"\xC1", Utf8Prefix::Bad},
        {"\x80", Utf8Prefix::Bad},
        {"\xF5", Utf8Prefix::Bad},
        {"\xD0"
         "a",
         Utf8Prefix::Bad},
        {"\xEF\xBF\xBD", Utf8Prefix::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8Prefix(c.bytes.data(), c.bytes.size()), c.state);
    }
}

TEST(Utf8, ACutSplitsNoCharacter) {
    // Only an unfinished but still possible character at the end is dropped. Bytes that can never
    // become one stay: four stray continuations are kept, and so is C0, which no valid character
    // starts with.
    const struct Case {
        std::string text;
        std::size_t kept;
    } cases[] = {
        {"ab", 2},
        {"a\xD0", 1},
        {"a\xD0\xB4", 3},
        {"a\xE6\x97", 1},
        {"a\xF0\x9F\x98", 1},
        {"a\x80\x80\x80\x80", 5},
        {"a\xC0", 2},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8CutLength(c.text.data(), c.text.size()), c.kept);
    }
}

TEST(Utf8, ClustersAndCharacterStarts) {
    // A lone U+0301, a, e with two marks, 日.
    const std::string text = "\xCC\x81"
                             "ae\xCC\x81\xCC\xA3\xE6\x97\xA5";
    // The last entry is the text's length, so neighbouring entries bound one cluster. The mark at
    // 0 has no letter before it and stands alone; e at 3 takes in both marks, up to 8.
    const std::size_t starts[] = {0, 2, 3, 8, 11};
    for (std::size_t i = 0; i + 1 < std::size(starts); ++i) {
        EXPECT_EQ(nextCluster(text, starts[i]), starts[i + 1]) << i;
        EXPECT_EQ(previousCluster(text, starts[i + 1]), starts[i]) << i;
    }
    // Pairs of an offset and the start of the character holding it. Marks are characters of their
    // own here, so 6 stays 6 although its cluster starts at 3, and the end, 11, stays as it is.
    const std::size_t inside[][2] = {{1, 0}, {4, 4}, {5, 4},  {6, 6},
                                     {7, 6}, {9, 8}, {10, 8}, {11, 11}};
    for (const auto& c : inside)
        EXPECT_EQ(characterStart(text, c[0]), c[1]) << c[0];
    EXPECT_EQ(cellCount(text, 2, 8), 2u);
    // An end past the text counts as the text's end.
    EXPECT_EQ(cellCount(text, 8, 100), 2u);
}

std::string times(const std::string& unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

TEST(Utf8, ExcessMarksAreThoseOfARunPastEight) {
    const std::string acute = "\xCC\x81", grave = "\xCC\x80", zwsp = "\xE2\x80\x8B";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
    };
    // The first eight zero-cell characters of a run are kept and the rest reported as one
    // half-open byte range. After "a", nine acutes put the ninth at 1 + 8*2 = 17, up to 19. Mixed
    // kinds share the count: five acutes and three zero-width spaces end at 1 + 10 + 9 = 20,
    // leaving two spaces, 20 to 26.
    const Case cases[] = {
        {"eight acutes", "a" + times(acute, 8) + "b", {}},
        {"nine", "a" + times(acute, 9), {{17, 19}}},
        {"twelve, then a letter", "a" + times(acute, 12) + "b", {{17, 25}}},
        {"at the start", times(acute, 10), {{16, 20}}},
        {"marks in turn", "e" + times(acute + grave, 6), {{17, 25}}},
        {"zero-width spaces", "a" + times(zwsp, 10) + "b", {{25, 31}}},
        {"marks and zero-width spaces together",
         "a" + times(acute, 5) + times(zwsp, 5),
         {{20, 26}}},
        {"a letter starts a new run",
         "a" + times(acute, 9) + "b" + times(acute, 9),
         {{17, 19}, {36, 38}}},
        {"a bad byte is a character of cells",
         "a" + times(acute, 5) + "\xFF" + times(acute, 5),
         {}},
        {"a mark cut short at the end", "a" + times(acute, 9) + "\xCC", {{17, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ByteRange> ranges;
        excessMarks(c.text.data(), c.text.size(), &ranges);
        std::vector<std::pair<std::size_t, std::size_t>> got;
        for (const ByteRange& r : ranges)
            got.emplace_back(r.begin, r.end);
        EXPECT_EQ(got, c.ranges);
    }
}

// The scanner reads every text as decoding it one character at a time does:
// the same characters, cells and places; and what skipRepeats steps over is
// whole characters, each one of the last two read, with the cells it says.
TEST(Utf8, TheCellScannerReadsAsDecodingDoes) {
    // The last unit alternates two marks when repeated, which gives `skipRepeats` a run made of
    // two characters rather than one.
    const std::string units[] = {
        "a",    "\xCC\x81", "\xE6\x97\xA5",    "\xE2\x80\x8B", "\xF0\x9F\x98\x80",
        "\xFF", "\xCC",     "\xCC\x80\xCC\x81"};
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        const int pieces = 1 + static_cast<int>(random() % 20);
        for (int p = 0; p < pieces; ++p)
            text += times(units[random() % 8], 1 + random() % 40);
        struct Read {
            char32_t c;
            std::size_t at, size;
            int cells;
        };
        std::vector<Read> decoded;
        for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
            const char32_t c = decodeUtf8(text.data(), text.size(), at, &size);
            decoded.push_back({c, at, size, cellWidth(c)});
        }
        CellScanner scan(text.data(), text.size());
        // Even rounds read every character through `next`; odd rounds call `skipRepeats` after
        // each one, so both ways of moving are held to the same reference.
        const bool skipping = round % 2 == 1;
        std::size_t j = 0;
        Read r;
        char32_t before = 0; // the character read before r
        while (scan.next(&r.c, &r.at, &r.size, &r.cells)) {
            ASSERT_LT(j, decoded.size());
            const Read& d = decoded[j++];
            ASSERT_TRUE(r.c == d.c && r.at == d.at && r.size == d.size && r.cells == d.cells)
                << "character " << j - 1;
            if (skipping) {
                const std::size_t cells = scan.skipRepeats();
                std::size_t sum = 0;
                // Walks the reference up to where the scanner now stands, adding up the cells
                // passed over. If nothing was skipped the loop doesn't run, and the reported cells
                // must be 0.
                for (; j < decoded.size() && decoded[j].at < scan.position(); ++j) {
                    ASSERT_TRUE(decoded[j].c == r.c || decoded[j].c == before);
                    sum += static_cast<std::size_t>(decoded[j].cells);
                }
                // The scanner must stop at the start of a character or at the end of the text,
                // never inside a character.
                ASSERT_TRUE(j == decoded.size() ? scan.position() == text.size()
                                                : decoded[j].at == scan.position());
                ASSERT_EQ(sum, cells);
            }
            // Skipped characters don't count as read, so this keeps the last one that `next`
            // returned.
            before = r.c;
        }
        // Catches a scanner that stops early, which the checks inside the loop would not notice.
        ASSERT_EQ(j, decoded.size());
    }
}

} // namespace
} // namespace vorlik
