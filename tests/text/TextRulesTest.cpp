/*
 * Runs the same operations on the same bytes through two rule objects, one taking each byte as a
 * character and one reading UTF-8. A table row holds both expected results, so every case shows
 * where the encodings part. Word tests and repair are compared the same way, and the selector must
 * hand back one of those two shared objects.
 */
#include "text/TextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlik {
namespace {

const std::string kE = "\xC3\xA9";        // é, two bytes
const std::string kMark = "\xCC\x81";     // a combining acute accent
const std::string kWide = "\xE6\x97\xA5"; // 日, two cells

// Each rule on the same bytes, read as bytes and as UTF-8.
TEST(TextRules, StepsCountsAndCutsByBytesOrByCharacters) {
    const std::string text = "a" + kE + "e" + kMark + kWide; // bytes 0, 1-2, 3, 4-5, 6-8
    struct Case {
        const char* name;
        // The cursor counts back from the end: 2 in the 9-byte text is offset 7 for bytes, but
        // UTF-8 moves it to 6, where the wide character starts. The columns are 9 bytes against
        // 1+1+1+0+2 = 5 cells.
        std::size_t bytes, utf8;
        // Lambdas without captures convert to this pointer type, so one row can be run against
        // either rule object.
        std::size_t (*rule)(const TextRules&, const std::string&);
    } cases[] = {
        {"next character after a", 2, 3,
         [](const TextRules& r, const std::string& t) { return r.nextCharacter(t, 1); }},
        {"previous character before the mark's end", 5, 4,
         [](const TextRules& r, const std::string& t) { return r.previousCharacter(t, 6); }},
        {"the cursor steps over e and its mark", 4, 6,
         [](const TextRules& r, const std::string& t) { return r.nextStep(t, 3); }},
        {"and back over both", 5, 3,
         [](const TextRules& r, const std::string& t) { return r.previousStep(t, 6); }},
        {"cursor inside the wide character", 7, 6,
         [](const TextRules& r, const std::string& t) { return r.cursorIndex(t, 2); }},
        {"a cursor past the start", 0, 0,
         [](const TextRules& r, const std::string& t) { return r.cursorIndex(t, 100); }},
        {"columns of the line", 9, 5,
         [](const TextRules& r, const std::string& t) { return r.columns(t, 0, t.size()); }},
        {"a cut inside the wide character", 8, 6,
         [](const TextRules& r, const std::string& t) { return r.cutLength(t.data(), 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule(byteText(), text), c.bytes);
        EXPECT_EQ(c.rule(utf8Text(), text), c.utf8);
    }
}

TEST(TextRules, WordsAndRepairFollowTheEncoding) {
    const std::string text = "x" + kE; // é is a letter in UTF-8, two bytes outside ASCII otherwise
    EXPECT_TRUE(utf8Text().wordAfter(text, 1));
    EXPECT_FALSE(byteText().wordAfter(text, 1));
    EXPECT_TRUE(utf8Text().wordBefore(text, text.size()));
    EXPECT_FALSE(byteText().wordBefore(text, text.size()));
    EXPECT_TRUE(byteText().wordBefore(text, 1));

    // 0xFF can't occur in UTF-8, so it becomes the three bytes of U+FFFD, while byte rules accept
    // any value.
    const std::string bad = "a\xFF" + kE;
    EXPECT_EQ(byteText().repaired(bad), bad);
    EXPECT_EQ(utf8Text().repaired(bad), "a\xEF\xBF\xBD" + kE);
    EXPECT_EQ(utf8Text().repaired(text), text);
}

TEST(TextRules, TheChoiceIsOneOfTheTwo) {
    // Addresses are compared, so each accessor must return the same object on every call.
    EXPECT_EQ(&textRules(false), &byteText());
    EXPECT_EQ(&textRules(true), &utf8Text());
    EXPECT_FALSE(byteText().utf8());
    EXPECT_TRUE(utf8Text().utf8());
}

} // namespace
} // namespace vorlik
