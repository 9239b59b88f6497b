// UTF-8 text: decoding that never reads past the text, repair of bad bytes,
// stepping by whole characters, and the cells a character takes on the grid.
//
// A byte that does not begin a well-formed sequence (a stray continuation
// byte, an overlong form, a surrogate, a code point above U+10FFFF, or a
// sequence cut short) decodes as U+FFFD and takes one byte: each bad byte is
// one replacement character, and a good character after it is never lost.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character at text[at] (at < length) and, in *size, how many bytes it
// takes (1 to 4). Reads no byte at or past text + length.
char32_t decodeUtf8(const char* text, std::size_t length, std::size_t at, std::size_t* size);

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF
// append U+FFFD.
void appendUtf8(std::string& text, char32_t codePoint);

// The text with each bad byte replaced by U+FFFD; well-formed text comes back as it was.
std::string repairUtf8(const std::string& text);
bool isValidUtf8(const std::string& text);

// Stepping by characters from a character's first byte: the start of the
// next one (text.size() at the end), and the start of the one that ends at
// `at` (0 at the start). Both are inverse to each other on any bytes.
std::size_t nextCharacter(const std::string& text, std::size_t at);
std::size_t previousCharacter(const std::string& text, std::size_t at);

// The start of the character that holds text[at]: `at` itself on a character
// boundary (and at or past the end), else the first byte of the well-formed
// character it is inside.
std::size_t characterStart(const std::string& text, std::size_t at);

// Stepping by what the cursor moves over: a character with the zero-width
// marks that follow it. A mark with no character before it is a unit alone.
std::size_t nextCluster(const std::string& text, std::size_t at);
std::size_t previousCluster(const std::string& text, std::size_t at);

// How bytes that arrive one at a time stand: a whole character, the start of
// one that more bytes can complete, or bytes no character begins with.
enum class Utf8Prefix { Complete, Incomplete, Bad };
Utf8Prefix utf8Prefix(const char* bytes, std::size_t length);

// The length of the longest prefix of text[0, length) that ends on a
// character boundary: a cut there splits no well-formed character.
std::size_t utf8CutLength(const char* text, std::size_t length);

// Cells on the grid: 0 for combining marks and format characters, 2 for East
// Asian wide and fullwidth characters, 1 for the rest (control characters too).
int cellWidth(char32_t codePoint);
std::size_t cellCount(const std::string& text); // the sum over the text's characters
std::size_t cellCount(const std::string& text, std::size_t from, std::size_t to); // of [from, to)

// How many characters of no cells the grid draws over one character: a
// longer run of marks or zero-width characters stays in the text, but past
// the first kMarksDrawn of it they take no glyph and no place in a frame.
constexpr std::size_t kMarksDrawn = 8;

// Bytes [begin, end) of a text that the grid does not draw.
struct ByteRange {
    std::size_t begin, end;
};

// Reads text[0, length) character by character with the cells each takes
// (bad bytes as U+FFFD, one a byte). A character that repeats the last one
// read is read at the speed of a byte compare, and skipRepeats steps over a
// whole run of them at memcmp's speed: a flood of marks costs little to step
// over.
class CellScanner {
public:
    CellScanner(const char* text, std::size_t length) : text_(text), length_(length) {}
    // The next character: false at the end.
    bool next(char32_t* codePoint, std::size_t* at, std::size_t* size, int* cells);
    // Steps over the copies that follow at once of the last character next
    // gave, or of the last two when both take no cells (marks in turn).
    // Returns the cells stepped over.
    std::size_t skipRepeats();
    std::size_t position() const { return at_; } // where the next character starts

private:
    std::size_t copiesOf(std::size_t period) const; // whole periods repeated from at_

    const char* text_;
    std::size_t length_, at_ = 0;
    std::size_t last_ = 0, lastSize_ = 0; // the last character of several bytes decoded
    char32_t lastCode_ = 0;
    int lastCells_ = 1;
    std::size_t lastStart_ = 0, previousStart_ = 0; // the last two characters read
    int lastRead_ = 1, previousRead_ = 1;           // and their cells
    bool lastBad_ = false, previousBad_ = false;    // and whether each was a bad byte, which
                                                    //   may decode otherwise before other bytes
    std::size_t read_ = 0;                          // characters read
};

// Counts the marks of a run, character by character: whether the grid draws
// the next character (every character of cells is drawn, and starts a run).
class MarkRun {
public:
    bool drawn(int cells) { return cells > 0 ? (marks_ = 0, true) : ++marks_ <= kMarksDrawn; }

private:
    std::size_t marks_ = 0;
};

// The marks past kMarksDrawn of each run in text[0, length), in order (a run
// at the start counts as one).
void excessMarks(const char* text, std::size_t length, std::vector<ByteRange>* ranges);

// Letters and digits of any script, and the marks that join them.
bool isWordCharacter(char32_t codePoint);

} // namespace vorlik
