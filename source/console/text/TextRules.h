// How the console reads its text: as UTF-8 characters or as bytes, one
// strategy chosen where the switches are set and handed to the line editor,
// the reverse search, the prompt and print's cut, so that no part keeps a
// switch of its own and tests it at every step.
//
// With bytes every byte is a character and takes one column; words are ASCII
// letters and digits, and nothing is repaired. With UTF-8 the cursor moves
// over a character and its zero-width marks, a deletion takes one code point,
// words are letters and digits of any script, columns are cells (a wide
// character two, a mark none), and bad bytes become U+FFFD.
#pragma once

#include <cstddef>
#include <string>

namespace vorlik {

class TextRules {
public:
    virtual ~TextRules() = default;

    virtual bool utf8() const = 0; // the text is UTF-8

    // One character on, from a character's first byte (text.size() at the
    // end), and the start of the one that ends at `at` (0 at the start).
    virtual std::size_t nextCharacter(const std::string& text, std::size_t at) const = 0;
    virtual std::size_t previousCharacter(const std::string& text, std::size_t at) const = 0;
    // What the cursor steps over: a character with the marks that follow it.
    virtual std::size_t nextStep(const std::string& text, std::size_t at) const = 0;
    virtual std::size_t previousStep(const std::string& text, std::size_t at) const = 0;
    // Whether the character that ends at `at` (before) or starts there (after)
    // belongs to a word.
    virtual bool wordBefore(const std::string& text, std::size_t at) const = 0;
    virtual bool wordAfter(const std::string& text, std::size_t at) const = 0;

    // The index the cursor stands at, counted from the end of the line: a
    // cursor past the start is at the start; with UTF-8 a cursor inside a
    // character stands at its start.
    virtual std::size_t cursorIndex(const std::string& line, std::size_t cursorFromEnd) const = 0;
    // The columns text[from, to) takes on the prompt row.
    virtual std::size_t columns(const std::string& text, std::size_t from,
                                std::size_t to) const = 0;

    // The longest prefix of text[0, length) a cut may keep: with UTF-8 it
    // splits no character.
    virtual std::size_t cutLength(const char* text, std::size_t length) const = 0;
    // Typed or pasted text as it may go into the line.
    virtual std::string repaired(const std::string& text) const = 0;
};

const TextRules& byteText();
const TextRules& utf8Text();
const TextRules& textRules(bool utf8); // one of the two

} // namespace vorlik
