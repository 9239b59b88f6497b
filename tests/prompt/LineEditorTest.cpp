// The line editor on its own: key sequences through the key table and the
// editor, each case ending in a line, a cursor and a kill buffer. No console.
#include "prompt/LineEditor.h"

#include "CostRatio.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlik;

namespace {

// Runs scripts of key presses through the key table and a line editor, then compares the line, the
// cursor and the kill buffer that result. play() owns the line and a cursor counted from the
// line's end, looks each key up with keyMeaning() and hands the edit it names to the editor, which
// changes both in place and keeps the killed text between calls. Later cases call the cursor
// arithmetic and the table directly, and the last one measures how the cost of repeated kills
// grows with their number.
struct Key {
    ConsoleKey key;
    int modifiers;
};

// A letter key is its character code cast to the enum, so letter('w') with KEYMOD_CTRL is Ctrl-W.
// The cases pass lower case even with Shift held, as C-S-a does.
ConsoleKey letter(char c) {
    return static_cast<ConsoleKey>(c);
}

// Key names as the cases write them: "C-w" is Ctrl-W, "M-b" Alt-B.
const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names = {
        {"Left", {ConsoleKey::Left, 0}},
        {"Right", {ConsoleKey::Right, 0}},
        {"S-Left", {ConsoleKey::Left, KEYMOD_SHIFT}},
        {"C-Left", {ConsoleKey::Left, KEYMOD_CTRL}},
        {"C-Right", {ConsoleKey::Right, KEYMOD_CTRL}},
        {"M-b", {letter('b'), KEYMOD_ALT}},
        {"M-f", {letter('f'), KEYMOD_ALT}},
        {"Home", {ConsoleKey::Home, 0}},
        {"End", {ConsoleKey::End, 0}},
        {"C-a", {letter('a'), KEYMOD_CTRL}},
        {"C-e", {letter('e'), KEYMOD_CTRL}},
        {"C-S-a", {letter('a'), KEYMOD_CTRL | KEYMOD_SHIFT}},
        {"C-b", {letter('b'), KEYMOD_CTRL}},
        {"C-f", {letter('f'), KEYMOD_CTRL}},
        {"Del", {ConsoleKey::Delete, 0}},
        {"C-d", {letter('d'), KEYMOD_CTRL}},
        {"C-w", {letter('w'), KEYMOD_CTRL}},
        {"C-BS", {ConsoleKey::Backspace, KEYMOD_CTRL}},
        {"C-k", {letter('k'), KEYMOD_CTRL}},
        {"C-u", {letter('u'), KEYMOD_CTRL}},
        {"C-y", {letter('y'), KEYMOD_CTRL}},
    };
    return names;
}

struct State {
    std::string line;
    std::size_t cursor; // characters before the cursor
    std::string kill;
};

// Words of `keys` are key names; a word in double quotes is typed text.
State play(const std::string& start, const std::string& keys) {
    // One editor serves the whole script, because the kill buffer and whether the last step was a
    // kill must carry over from word to word.
    LineEditor editor;
    std::string line = start;
    // The cursor is kept as the number of characters after it, so 0 is the end whatever the line's
    // length, and text inserted before the cursor leaves the count as it is.
    std::size_t fromEnd = 0;
    std::istringstream words(keys);
    std::string word;
    while (words >> word) {
        // The script is split at white space, so quoted text cannot contain a space. The substr
        // drops the two quotes.
        if (word.front() == '"') {
            editor.insert(word.substr(1, word.size() - 2), line, fromEnd);
            continue;
        }
        auto named = keyNames().find(word);
        // EXPECT_NE reports an unknown name but lets the function run on, so the loop must be left
        // before the end iterator is dereferenced. ASSERT_NE would not compile here, since play()
        // returns a value.
        EXPECT_NE(named, keyNames().end()) << word;
        if (named == keyNames().end())
            break;
        KeyMeaning m = keyMeaning(named->second.key, named->second.modifiers);
        EXPECT_EQ(m.command, KeyCommand::Edit) << word;
        editor.apply(m.edit, line, fromEnd);
    }
    // Turns the count from the end into one from the start: "aXbc" with two characters after the
    // cursor gives 4 - 2 = 2. The subtraction is unsigned, so it relies on the editor leaving
    // fromEnd no larger than the line.
    return {line, line.size() - fromEnd, editor.killBuffer()};
}

} // namespace

// Kills in a row join in text order, whichever way they go: on "one two three" the second C-w puts
// "two " before "three", while C-k after C-u appends, so "abc" and "def" give "abcdef". A move or
// typed text between two kills makes the second one replace the buffer, and a kill that removes
// nothing leaves it alone.
TEST(LineEditor, KeySequencesEditLikeReadline) {
    struct Case {
        const char* what;
        std::string start, keys;
        State after;
    };
    // The cursor starts at the end of `start`; "|" below marks where it ends.
    const Case cases[] = {
        {"left and insert", "abc", "Left Left \"X\"", {"aXbc", 2, ""}},
        {"right stops at the end", "ab", "Right Right", {"ab", 2, ""}},
        {"left stops at the start", "ab", "Left Left Left \"X\"", {"Xab", 1, ""}},
        {"shift does not change left", "ab", "S-Left", {"ab", 1, ""}},
        {"home and end", "abc", "Home \"1\" End \"2\"", {"1abc2", 5, ""}},
        {"ctrl-a and ctrl-e", "abc", "C-a \"1\" C-e \"2\"", {"1abc2", 5, ""}},
        {"ctrl-shift-a is ctrl-a", "abc", "C-S-a", {"abc", 0, ""}},
        {"ctrl-b and ctrl-f", "abc", "C-b C-b C-f", {"abc", 2, ""}},
        // |console.blend = 0.5: words are letters and digits.
        {"word left over punctuation",
         "console.blend = 0.5",
         "C-Left",
         {"console.blend = 0.5", 18, ""}},
        {"word left twice",
         "console.blend = 0.5",
         "C-Left C-Left",
         {"console.blend = 0.5", 16, ""}},
        {"word left to the start", "console.blend", "M-b M-b M-b", {"console.blend", 0, ""}},
        {"word right to the end of the next word",
         "console.blend x",
         "Home C-Right",
         {"console.blend x", 7, ""}},
        {"word right skips the dot first",
         "console.blend x",
         "Home M-f M-f",
         {"console.blend x", 13, ""}},
        {"word right at the end stays", "ab", "M-f", {"ab", 2, ""}},
        {"delete under the cursor", "abc", "Home Del", {"bc", 0, ""}},
        {"ctrl-d at the end does nothing", "abc", "C-d", {"abc", 3, ""}},
        {"delete in the middle", "abc", "Left Left C-d", {"ac", 1, ""}},
        {"ctrl-w back to white space", "set  a.b=1", "C-w", {"set  ", 5, "a.b=1"}},
        {"ctrl-w skips the white space first", "one two  ", "C-w", {"one ", 4, "two  "}},
        {"ctrl-backspace is ctrl-w", "one two", "C-BS", {"one ", 4, "two"}},
        {"ctrl-w in a word", "one two", "Left C-w", {"one o", 4, "tw"}},
        {"ctrl-w at the start", "abc", "Home C-w", {"abc", 0, ""}},
        {"ctrl-k to the end", "abcdef", "Left Left Left C-k", {"abc", 3, "def"}},
        {"ctrl-u to the start", "abcdef", "Left Left C-u", {"ef", 0, "abcd"}},
        {"yank at the cursor", "abcdef", "C-u \"x\" End C-y", {"xabcdef", 7, "abcdef"}},
        {"yank twice", "ab", "C-u C-y C-y", {"abab", 4, "ab"}},
        {"kills in a row gather", "one two three", "C-w C-w", {"one ", 4, "two three"}},
        {"kill back then forward gather", "abcdef", "Left Left Left C-u C-k", {"", 0, "abcdef"}},
        {"a move ends the run", "one two", "C-w Left C-w", {" ", 0, "one"}},
        {"typing ends the run", "one two", "C-w \"x\" C-w", {"one ", 4, "x"}},
        {"an empty kill keeps the buffer", "ab", "C-u Left C-k", {"", 0, "ab"}},
        {"kill, move, yank", "a.b=1", "C-w \"c.d=\" Home C-y", {"a.b=1c.d=", 5, "a.b=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State s = play(c.start, c.keys);
        EXPECT_EQ(s.line, c.after.line);
        EXPECT_EQ(s.cursor, c.after.cursor);
        EXPECT_EQ(s.kill, c.after.kill);
    }
}

// A line assigned from outside finds the cursor at its end, and a cursor
// counted from an end that moved is clamped at the start.
TEST(LineEditor, CursorCountedFromTheEnd) {
    // The index is the length less the count: 3 - 2 = 1 for "abc". A count past the start, such as
    // 10, gives 0 instead of wrapping round.
    EXPECT_EQ(cursorIndex("abc", 0), 3u);
    EXPECT_EQ(cursorIndex("abc", 2), 1u);
    EXPECT_EQ(cursorIndex("abc", 10), 0u);
    LineEditor editor;
    std::string line = "x";
    std::size_t fromEnd = 5; // left over from a longer line
    editor.insert("ab", line, fromEnd);
    EXPECT_EQ(line, "abx");
    // The insert went in at the clamped position, before "x", and wrote the corrected count back:
    // one character now follows the cursor. Backspace below therefore takes the "b".
    EXPECT_EQ(fromEnd, 1u);
    editor.apply(LineEdit::Backspace, line, fromEnd);
    EXPECT_EQ(line, "ax");
}

// Modifiers choose the meaning: Home alone is an edit in the cases above, but with Ctrl it pages
// to the oldest line. Shift makes no difference to PageDown, while adding Alt to Ctrl-W leaves it
// without a meaning.
TEST(LineEditor, KeyTable) {
    struct Case {
        ConsoleKey key;
        int modifiers;
        KeyCommand command;
    };
    const Case cases[] = {
        {ConsoleKey::Up, 0, KeyCommand::HistoryBack},
        {ConsoleKey::Down, 0, KeyCommand::HistoryForward},
        {letter('p'), KEYMOD_CTRL, KeyCommand::HistoryBack},
        {letter('n'), KEYMOD_CTRL, KeyCommand::HistoryForward},
        {ConsoleKey::PageUp, 0, KeyCommand::PageUp},
        {ConsoleKey::PageDown, KEYMOD_SHIFT, KeyCommand::PageDown},
        {ConsoleKey::Home, KEYMOD_CTRL, KeyCommand::Oldest},
        {ConsoleKey::End, KEYMOD_CTRL, KeyCommand::Newest},
        {ConsoleKey::WheelUp, 0, KeyCommand::WheelUp},
        {ConsoleKey::WheelDown, 0, KeyCommand::WheelDown},
        {letter('r'), KEYMOD_CTRL, KeyCommand::Search},
        {letter('g'), KEYMOD_CTRL, KeyCommand::Cancel},
        {ConsoleKey::Backspace, 0, KeyCommand::Character},
        {ConsoleKey::Tab, 0, KeyCommand::Character},
        {ConsoleKey::Enter, 0, KeyCommand::Character},
        {letter('j'), KEYMOD_CTRL, KeyCommand::Character}, // Ctrl-J, a line feed, enters
        {ConsoleKey::Insert, 0, KeyCommand::None},
        {ConsoleKey::Insert, KEYMOD_SHIFT, KeyCommand::None}, // the host pastes
        {letter('a'), 0, KeyCommand::None},                   // typed letters come as characters
        {letter('q'), KEYMOD_CTRL, KeyCommand::None},
        {letter('w'), KEYMOD_CTRL | KEYMOD_ALT, KeyCommand::None},
        {static_cast<ConsoleKey>(12345), 0, KeyCommand::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(keyMeaning(c.key, c.modifiers).command, c.command);
    }
    // A Character result also carries the code to enter. Ctrl-J gives 13, the same as Enter, and
    // not the line feed's own 10, so both end a line the same way.
    EXPECT_EQ(keyMeaning(ConsoleKey::Enter, 0).character, 13);
    EXPECT_EQ(keyMeaning(ConsoleKey::Backspace, 0).character, 8);
    EXPECT_EQ(keyMeaning(letter('j'), KEYMOD_CTRL).character, 13);
}

// Ctrl-W n times at the end of a line of n words gathers them all into one
// kill buffer; ten times the words cost about ten times the time.
TEST(LineEditor, KillsInARowCostLinearTimeInTheKilled) {
    // Each kill skips the space before the cursor and takes the word, so n kills of "word " empty
    // the line and gather 5 * n bytes. Copying the whole buffer to put each word in front would
    // make the time grow with the square of n, which the ratio below would show.
    const auto run = [](std::size_t n) {
        LineEditor editor;
        std::string line;
        for (std::size_t i = 0; i < n; ++i)
            line += "word ";
        std::size_t fromEnd = 0;
        // Nothing comes between the kills, so they count as one run; another edit in the loop
        // would leave just the last word in the buffer.
        for (std::size_t i = 0; i < n; ++i)
            editor.apply(LineEdit::KillWordBack, line, fromEnd);
        ASSERT_TRUE(line.empty());
        ASSERT_EQ(editor.killBuffer().size(), 5 * n);
        ASSERT_EQ(editor.killBuffer().compare(0, 10, "word word "), 0);
    };
    EXPECT_LE(vorlik::test::costRatio(run, 5000), vorlik::test::kLinearRatio);
}
