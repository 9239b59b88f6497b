// UTF-8 text at the prompt: the editor stepping over whole characters, the
// cursor's cells, bad bytes typed and pasted, print's cut, and the text's
// round trip through the history file, the log and "cvar.ini" in fresh runs.
#include "ConsoleFixture.h"
#include "TestSupport.h"

#include "prompt/LineEditor.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Checks that UTF-8 text survives at the prompt, from single edits up to files read back by a new
// process. The first tests run a line editor alone over kMixed, with UTF-8 rules and with byte
// rules, and compare byte offsets. The next go through a console, mostly in extended mode, and
// look at cursor columns, at the repair of malformed input and at what lines keep their raw bytes.
// The last starts a helper program several times in one directory, so each run sees the files left
// by the run before.
const std::string kBad = "\xEF\xBF\xBD"; // U+FFFD
// Latin, Cyrillic, CJK and e with a combining acute accent (U+0301):
// bytes 0 a, 1 b, 2 ' ', 3 д, 5 о, 7 м, 9 ' ', 10 日, 13 本, 16 ' ', 17 e, 18 the mark; 20 bytes.
const std::string kMixed = "ab \xD0\xB4\xD0\xBE\xD0\xBC \xE6\x97\xA5\xE6\x9C\xAC e\xCC\x81";

// Offsets are in bytes even under UTF-8 rules, so the expected cursors can be read off the byte
// table above kMixed.
struct EditorState {
    std::string line;
    std::size_t cursor; // bytes before the cursor
    std::string kill;
};

// Words of `keys` are edits; a word in double quotes is inserted text.
EditorState edit(const std::string& start, const std::string& keys, bool utf8) {
    static const std::map<std::string, LineEdit> edits = {
        {"Left", LineEdit::Left},        {"Right", LineEdit::Right},
        {"C-Left", LineEdit::WordLeft},  {"C-Right", LineEdit::WordRight},
        {"Home", LineEdit::Home},        {"End", LineEdit::End},
        {"Del", LineEdit::DeleteChar},   {"BS", LineEdit::Backspace},
        {"C-w", LineEdit::KillWordBack}, {"C-k", LineEdit::KillToEnd},
        {"C-u", LineEdit::KillToStart},  {"C-y", LineEdit::Yank},
    };
    LineEditor editor;
    // The rules decide where characters and words begin and end, so they are set before the first
    // edit. The same script can then be played under both sets of rules.
    editor.setTextRules(textRules(utf8));
    std::string line = start;
    std::size_t fromEnd = 0;
    std::istringstream words(keys);
    std::string word;
    while (words >> word) {
        if (word.front() == '"') {
            editor.insert(word.substr(1, word.size() - 2), line, fromEnd);
            continue;
        }
        // The names map straight to edits and bypass the key table, so a failure here points at
        // the editor or its text rules.
        const auto e = edits.find(word);
        EXPECT_NE(e, edits.end()) << word;
        // The failed expectation does not stop the function, so an unknown name has to end the
        // loop before e is dereferenced.
        if (e == edits.end())
            break;
        editor.apply(e->second, line, fromEnd);
    }
    return {line, line.size() - fromEnd, editor.killBuffer()};
}

// Builds a string from byte values. In a literal a hex escape swallows the hex digits after it, so
// "\xD0a" would not be the byte D0 and then an "a"; separate numbers avoid that.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// The texts of the command echoes among `lines`, oldest first.
std::vector<std::string> echoes(const std::vector<ConsoleLine>& lines) {
    std::vector<std::string> texts;
    // The flags are a bit mask, and an entered command carries LINE_HIDDEN beside LINE_COMMAND, so
    // the bit is tested and not the whole value. These lines hold the command without the "] "
    // that the visible echo has.
    for (const ConsoleLine& line : lines)
        if (line.flags & LINE_COMMAND)
            texts.push_back(line.text);
    return texts;
}

} // namespace

// Moves and deletions use different units. Left from the end goes from 20 to 17, over the mark and
// its "e" together, but Backspace there removes just the mark's two bytes and stops at 18, and
// Delete at 17 takes the "e" and leaves the mark. Words are runs of letters in whatever script,
// with marks counted in: C-Left visits 17, 10 and 3.
TEST(Utf8LineEditor, KeysStepOverWholeCharactersOfAnyScript) {
    struct Case {
        const char* what;
        std::string keys;
        EditorState after;
    };
    const std::string mark = "\xCC\x81";
    const Case cases[] = {
        {"left steps over a mark with its base", "Left", {kMixed, 17, ""}},
        {"left over a wide character", "Left Left Left", {kMixed, 13, ""}},
        {"right from the start over Cyrillic", "Home Right Right Right Right", {kMixed, 5, ""}},
        {"right over a base and its mark", "Left Right", {kMixed, 20, ""}},
        {"backspace takes the mark alone", "BS", {kMixed.substr(0, 18), 18, ""}},
        {"backspace twice takes the base too", "BS BS", {kMixed.substr(0, 17), 17, ""}},
        {"backspace a wide character",
         "Left Left BS",
         {"ab \xD0\xB4\xD0\xBE\xD0\xBC \xE6\x97\xA5 e" + mark, 13, ""}},
        {"delete takes one code point", "Left Del", {kMixed.substr(0, 17) + mark, 17, ""}},
        {"delete a Cyrillic letter",
         "Home Right Right Right Del",
         {"ab \xD0\xBE\xD0\xBC \xE6\x97\xA5\xE6\x9C\xAC e" + mark, 3, ""}},
        {"insert between two characters",
         "Home Right Right Right Right \"\xD0\xB6\"",
         {"ab \xD0\xB4\xD0\xB6\xD0\xBE\xD0\xBC \xE6\x97\xA5\xE6\x9C\xAC e" + mark, 7, ""}},
        {"word left: the mark joins its letter", "C-Left", {kMixed, 17, ""}},
        {"word left: ideographs are a word", "C-Left C-Left", {kMixed, 10, ""}},
        {"word left: Cyrillic is a word", "C-Left C-Left C-Left", {kMixed, 3, ""}},
        {"word right: Latin", "Home C-Right", {kMixed, 2, ""}},
        {"word right: Cyrillic", "Home C-Right C-Right", {kMixed, 9, ""}},
        {"word right: to the end", "Home C-Right C-Right C-Right C-Right", {kMixed, 20, ""}},
        {"ctrl-w kills back to white space", "C-w", {kMixed.substr(0, 17), 17, "e" + mark}},
        {"ctrl-w twice gathers",
         "C-w C-w",
         {"ab \xD0\xB4\xD0\xBE\xD0\xBC ", 10, "\xE6\x97\xA5\xE6\x9C\xAC e" + mark}},
        {"ctrl-u and yank move whole text",
         "Home C-Right C-Right C-u End C-y",
         {" \xE6\x97\xA5\xE6\x9C\xAC e" + mark + "ab \xD0\xB4\xD0\xBE\xD0\xBC", 20,
          "ab \xD0\xB4\xD0\xBE\xD0\xBC"}},
        {"ctrl-k from inside", "Left Left Left C-k", {kMixed.substr(0, 13), 13, kMixed.substr(13)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditorState s = edit(kMixed, c.keys, true);
        EXPECT_EQ(s.line, c.after.line);
        EXPECT_EQ(s.cursor, c.after.cursor);
        EXPECT_EQ(s.kill, c.after.kill);
    }
}

// Under byte rules C-Left skips the mark's two bytes as if they were punctuation and stops at 17,
// before "e". The next one skips all of bytes 2 to 16, Cyrillic and ideographs included, and
// reaches "ab" at 0. Delete at 3 takes the first half of a letter, which is why the expected line
// goes on from byte 4.
TEST(Utf8LineEditor, WithoutUtf8EveryByteIsACharacterAndWordsAreAscii) {
    struct Case {
        const char* what;
        std::string keys;
        EditorState after;
    };
    const Case cases[] = {
        {"left one byte", "Left", {kMixed, 19, ""}},
        {"backspace one byte", "BS", {kMixed.substr(0, 19), 19, ""}},
        {"delete one byte", "Home Right Right Right Del", {"ab " + kMixed.substr(4), 3, ""}},
        {"word left skips every byte above 127", "C-Left", {kMixed, 17, ""}},
        {"word left past the non-ASCII letters", "C-Left C-Left", {kMixed, 0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditorState s = edit(kMixed, c.keys, false);
        EXPECT_EQ(s.line, c.after.line);
        EXPECT_EQ(s.cursor, c.after.cursor);
    }
}

TEST(Utf8LineEditor, ACursorInsideACharacterStandsAtItsStart) {
    struct Case {
        std::string line;
        std::size_t fromEnd, index;
    };
    const std::string d = "\xD0\xB4", sun = "\xE6\x97\xA5", smile = "\xF0\x9F\x98\x80";
    // One byte from the end of two Cyrillic letters is byte 3, inside the second letter, so the
    // index falls back to 2. A continuation byte with no lead before it is a character of its own,
    // so between two of them the index stays 1.
    const Case cases[] = {
        {d + d, 1, 2},       {sun, 1, 0},         {sun, 2, 0},
        {"a" + smile, 1, 1}, {"a" + smile, 3, 1}, {"a" + smile, 4, 1},
        {"a" + smile, 5, 0}, {"\x80\x80", 1, 1},  {d + d, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " " + std::to_string(c.fromEnd));
        EXPECT_EQ(characterCursorIndex(c.line, c.fromEnd), c.index);
        LineEditor editor;
        editor.setTextRules(utf8Text());
        std::string line = c.line;
        std::size_t fromEnd = c.fromEnd;
        // The insert has to use the same index as characterCursorIndex(); at the raw offset the
        // "x" would split a character into malformed bytes.
        editor.insert("x", line, fromEnd);
        EXPECT_EQ(line, c.line.substr(0, c.index) + "x" + c.line.substr(c.index));
    }
}

//-----------------------------------------------------------------------------
// Through the console
//-----------------------------------------------------------------------------

class Utf8Prompt : public ConsoleTest {
protected:
    // Extended mode is what turns on UTF-8 handling at the prompt. The test that wants plain bytes
    // uses ConsoleTest itself and so does without this step.
    void SetUp() override {
        ConsoleTest::SetUp();
        console->enableExtendedMode();
    }
    // Keys with modifiers go through the two-argument processKey; text, Enter (13) and Backspace
    // (8) go in through the one-argument form, a byte at a time.
    void key(ConsoleKey k, int modifiers = 0) { console->processKey(k, modifiers); }
};

// Bytes and cells part ways here: with the cursor between the two ideographs 7 bytes follow it (3
// + 1 + 3), while 2 + 2 + 1 + 3 + 1 + 2 = 11 cells precede it. An ideograph takes two cells and a
// combining mark none.
TEST_F(Utf8Prompt, TheCursorColumnCountsCells) {
    struct Case {
        const char* what;
        std::vector<ConsoleKey> keys;
        std::size_t fromEnd; // bytes after the cursor
        std::size_t column;  // cells of "] " and the line before the cursor
    };
    using K = ConsoleKey;
    // ab(2) ' '(1) дом(3) ' '(1) 日本(4) ' '(1) é(1): 13 cells after "] ".
    const Case cases[] = {
        {"at the end", {}, 0, 15},
        {"before a base and its mark", {K::Left}, 3, 14},
        {"before the space", {K::Left, K::Left}, 4, 13},
        {"between two wide characters", {K::Left, K::Left, K::Left}, 7, 11},
        {"after Cyrillic", {K::Home, K::Right, K::Right, K::Right, K::Right}, 15, 6},
        {"at the start", {K::Home}, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console->commandLine.clear();
        console->cursorFromEnd = 0;
        console->typeText(kMixed);
        for (ConsoleKey k : c.keys)
            key(k);
        EXPECT_EQ(console->commandLine, kMixed);
        EXPECT_EQ(console->cursorFromEnd, c.fromEnd);
        EXPECT_EQ(console->promptCursorColumn(), c.column);
    }
    console->commandLine = kMixed;
    console->cursorFromEnd = 1; // inside the mark: the cursor stands before it
    // Byte 19 falls back to 18, after the "e". The mark left behind the cursor has no width, so
    // the column is 2 + 13 = 15, the same as at the end of the line.
    EXPECT_EQ(console->promptCursorColumn(), 15u);
}

// Each byte that cannot be part of a valid character becomes one U+FFFD of its own, so the
// surrogate's three bytes give three. A lead cut short costs just the bytes already taken: after
// E6, the D0 starts a new character and "\xD0\xB4" comes through whole.
TEST_F(Utf8Prompt, BadBytesTypedOrPastedBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string input, line;
    };
    const Case cases[] = {
        {"a Cyrillic letter", "\xD0\xB4", "\xD0\xB4"},
        {"a four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"U+FFFD itself", kBad, kBad},
        {"a stray continuation byte", "\x80", kBad},
        {"a lead cut short by ASCII",
         "\xD0"
         "a",
         kBad + "a"},
        {"a three-byte lead cut short",
         "\xE6\x97"
         "b",
         kBad + kBad + "b"},
        {"a lead cut short by another lead", "\xE6\xD0\xB4", kBad + "\xD0\xB4"},
        {"an overlong slash", "\xC0\xAF", kBad + kBad},
        {"an overlong three-byte form", "\xE0\x80\x80", kBad + kBad + kBad},
        {"a surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
        {"F5 to FF", "\xF5\xFF", kBad + kBad},
        {"good text after bad", "\xFF\xE6\x97\xA5", kBad + "\xE6\x97\xA5"},
    };
    enum Path { Typed, TypedText, Pasted };
    // The three ways in must give the same line. They differ in how the bytes arrive: one call for
    // each byte, or the whole text at once.
    for (Path path : {Typed, TypedText, Pasted}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " path " + std::to_string(path));
            console->commandLine = "[";
            console->cursorFromEnd = 0;
            // Typed bytes are held until their character is complete or proves broken, so a lead
            // at the very end would still be pending when the line is compared. The "]" forces the
            // decision.
            const std::string input = c.input + "]"; // the next character completes the line
            if (path == Typed)
                for (char b : input)
                    console->processKey(b);
            else if (path == TypedText)
                console->typeText(input);
            else
                console->paste(input);
            EXPECT_EQ(console->commandLine, "[" + c.line + "]");
        }
    }
    console->commandLine.clear();
    console->processKey('\xE6');
    console->processKey('\x97');
    // The two held bytes are first written out as two replacement characters, and then the move is
    // made over the second of them. That leaves its 3 bytes after the cursor.
    key(ConsoleKey::Left);
    EXPECT_EQ(console->commandLine, kBad + kBad) << "a key gives up an incomplete character";
    EXPECT_EQ(console->cursorFromEnd, 3u);
}

// Code points that UTF-8 cannot encode, a surrogate or one past U+10FFFF, become U+FFFD. The
// control codes 27 and 0x7F add nothing to the line.
TEST_F(Utf8Prompt, CodePointsGoInAsUtf8) {
    struct Case {
        char32_t codePoint;
        std::string line;
    };
    const Case cases[] = {
        {U'A', "A"},
        {0x434, "\xD0\xB4"},
        {0x65E5, "\xE6\x97\xA5"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, kBad},
        {0x110000, kBad},
        {0x7F, ""},
        {27, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        console->commandLine.clear();
        console->typeCodePoint(c.codePoint);
        EXPECT_EQ(console->commandLine, c.line);
    }
    console->commandLine = "x";
    // 8 and 13 act as Backspace and Enter here and do not become text: the "x" goes, and the
    // ideograph typed next is entered as a command.
    console->typeCodePoint(8);
    EXPECT_EQ(console->commandLine, "");
    console->typeCodePoint(0x65E5);
    EXPECT_EQ(echoes(linesAddedBy([this] { console->typeCodePoint(13); })),
              std::vector<std::string>{"\xE6\x97\xA5"});
}

TEST_F(Utf8Prompt, ReverseSearchTakesWholeCharacters) {
    console->commandLine = "echo \xE6\x97\xA5\xE6\x9C\xAC";
    console->processKey(13);
    // The search needs a line in the history, so the command was entered first.
    key(static_cast<ConsoleKey>('r'), KEYMOD_CTRL);
    console->typeText("\xE6\x9C\xAC");
    // The prompt shows the whole matching line, but the cursor stands where the match begins,
    // before the second ideograph. That is why the column sum below stops after the first one.
    EXPECT_EQ(console->promptText(),
              "(reverse-i-search)`\xE6\x9C\xAC': echo \xE6\x97\xA5\xE6\x9C\xAC");
    // 19 + the search text's 2 cells + "': " + "echo 日" (5 + 2 cells)
    EXPECT_EQ(console->promptCursorColumn(), 31u);
    console->processKey(8);
    EXPECT_EQ(console->promptText(), "(reverse-i-search)`': ")
        << "Backspace takes the whole character";
}

// print keeps at most 1023 bytes. With 1022 letters and a two-byte character the limit falls
// inside the character: extended mode drops the half and keeps 1022 bytes, while plain mode leaves
// the stray D0. A character that ends exactly at 1023 stays, and the "z" after it is lost. The cut
// half is dropped, not replaced, unlike malformed bytes elsewhere in the line.
TEST_F(Utf8Prompt, ShownLinesAreRepairedAndPrintCutsBetweenCharacters) {
    const std::string d = "\xD0\xB4";
    struct Case {
        const char* what;
        std::string printed, extended, plain;
    };
    const Case cases[] = {
        {"a cut inside a character", std::string(1022, 'a') + d, std::string(1022, 'a'),
         std::string(1022, 'a') + "\xD0"},
        {"a character that ends at the cut", std::string(1021, 'a') + d + "z",
         std::string(1021, 'a') + d, std::string(1021, 'a') + d},
        {"a four-byte character over the cut", std::string(1021, 'a') + "\xF0\x9F\x98\x80",
         std::string(1021, 'a'), std::string(1021, 'a') + "\xF0\x9F"},
        {"bad bytes", "bad \xFF\xC0", "bad " + kBad + kBad, "bad \xFF\xC0"},
        {"good text", "\xE6\x97\xA5 " + d, "\xE6\x97\xA5 " + d, "\xE6\x97\xA5 " + d},
    };
    for (bool extended : {true, false}) {
        if (!extended) {
            // SetUp already turned extended mode on, so the plain round needs a new console. The
            // member must be pointed at it, because the old object is gone and the fixture's
            // pointer would dangle.
            delete gConsole;
            console = newConsole();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (extended ? " extended" : " plain"));
            console->print("%s", c.printed.c_str());
            // The newest line is at the front of the scrollback.
            EXPECT_EQ(console->scrollback.front().text, extended ? c.extended : c.plain);
        }
    }
}

TEST_F(Utf8Prompt, ACommandKeepsItsBytesInItsEchoesAndItsOutputIsRepaired) {
    // Assigning the line directly skips the repair that typing and pasting do, which is how a raw
    // FF gets into a command at all.
    console->commandLine = "echo \xFF";
    const std::vector<ConsoleLine> added = linesAddedBy([this] { console->processKey(13); });
    // Stops the test if the count is wrong, since the lines below index into the vector.
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0], (ConsoleLine{"echo \xFF", LINE_COMMAND | LINE_HIDDEN}));
    EXPECT_EQ(added[1], (ConsoleLine{"] echo \xFF", LINE_ECHO}));
    EXPECT_EQ(added[2].text, kBad);
    // The recalled line still has the raw byte: the command and its visible echo keep what was
    // entered, and just the output line was repaired.
    console->historyBack();
    EXPECT_EQ(console->commandLine, "echo \xFF");
}

TEST_F(ConsoleTest, WithoutExtendedModeBytesAbove127AreBytes) {
    // Holds a lead without its continuation, a stray continuation and one valid ideograph. None
    // may be repaired or joined: the six bytes take six cells after "] ", and Left moves by one
    // byte even inside the ideograph.
    const std::string typed = bytes({0xD0, 'a', 0x80, 0xE6, 0x97, 0xA5});
    type(typed);
    EXPECT_EQ(console->commandLine, typed);
    EXPECT_EQ(console->promptCursorColumn(), 2 + typed.size());
    console->processKey(ConsoleKey::Left, 0);
    EXPECT_EQ(console->cursorFromEnd, 1u) << "one byte";
    console->commandLine.clear();
    console->cursorFromEnd = 0;
    console->paste(typed);
    EXPECT_EQ(console->commandLine, typed);
    console->addLine(typed.c_str(), LINE_TEXT);
    EXPECT_EQ(console->scrollback.front().text, typed);
    console->commandLine.clear();
    // typeCodePoint() encodes to UTF-8 in plain mode as well: the ideograph arrives as three bytes
    // and the surrogate as U+FFFD, while 27 adds nothing.
    for (char32_t codePoint : {char32_t('A'), char32_t(27), char32_t(0x65E5), char32_t(0xD800)})
        console->typeCodePoint(codePoint);
    EXPECT_EQ(console->commandLine, "a\xE6\x97\xA5" + kBad) << "capitals lowered, as typed keys";
}

//-----------------------------------------------------------------------------
// Across runs
//-----------------------------------------------------------------------------

namespace {

// The command goes through a shell, so the caller puts single quotes round each argument, and the
// text itself must not contain one. Each run overwrites run.out, so the result holds that run's
// output alone.
std::string runTextHost(const std::string& args) {
    const std::string command = std::string("'") + VORLIK_TEXT_RUN + "' " + args + " > run.out";
    EXPECT_EQ(std::system(command.c_str()), 0) << args;
    return readFile("run.out");
}

} // namespace

class Utf8AcrossRuns : public TempDirTest {};

TEST_F(Utf8AcrossRuns, TextReadsBackFromTheHistoryTheLogAndTheVariables) {
    const std::string title = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                              "\xE6\x97\xA5\xE6\x9C\xAC e\xCC\x81";
    const std::string said = "\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80";
    // The order of the arguments matters: logging is switched on first, so the later echo reaches
    // the log. The helper prints its history newest first, which is the reverse of the file's
    // order checked below.
    EXPECT_EQ(runTextHost("'console.log = 1' 'host.title = " + title + "' 'echo " + said + "'"),
              "echo " + said + "\nhost.title = " + title + "\nconsole.log = 1\ntitle: " + title +
                  "\n");
    EXPECT_EQ(readFile("console_history.txt"),
              "console.log = 1\nhost.title = " + title + "\necho " + said + "\n");
    const std::string log = readFile("vorlik.log");
    // The visible echo and the output must stand on neighbouring lines, both with their bytes
    // unchanged.
    EXPECT_NE(log.find("] echo " + said + "\n" + said + "\n"), std::string::npos) << log;
    // This run does not set the title, so the text after "title: " has to come from what the first
    // run saved; otherwise the helper's default "untitled" would be printed.
    EXPECT_EQ(runTextHost("'console.log = 0'"), "console.log = 0\necho " + said +
                                                    "\nhost.title = " + title +
                                                    "\nconsole.log = 1\ntitle: " + title + "\n")
        << "the next run finds the history and the variable";
    // Here the bad bytes arrive through paste, so each becomes U+FFFD before the line is entered,
    // and the history holds the repaired text. The four lines below it come from the two earlier
    // runs.
    EXPECT_EQ(runTextHost(std::string("'bad \xFF\xC0 end'")),
              "bad " + kBad + kBad + " end\nconsole.log = 0\necho " + said +
                  "\nhost.title = " + title + "\nconsole.log = 1\ntitle: " + title + "\n")
        << "a pasted line is repaired";
}
