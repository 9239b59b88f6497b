/*
 * Collects the bytes between control bytes into one piece, which goes to `insert` at each line
 * break, just before `enter`, and once more at the end of the text. A dropped byte does not split
 * a piece: "a", a byte 1 and "b" go in as "ab".
 */
#include "input/PasteSplitter.h"

#include "text/Utf8.h"

namespace vorlik {

bool PasteSplitter::run(const std::string& raw, bool utf8) {
    const std::string text = utf8 && !isValidUtf8(raw) ? repairUtf8(raw) : raw;
    std::string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 32)
            ++end;
        piece.append(text, i, end - i);
        if (end == text.size())
            break;
        i = end;
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            insert(piece);
            piece.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i; // CR LF is one break
            if (!enter())
                return false;
            // Set only after `enter` agreed to go on, so a break that stops the run does not
            // count.
            breaks = true;
        } else if (c == '\t') {
            piece += ' ';
        }
    }
    // What follows the last break is inserted but not entered; for "a\n" this piece is empty.
    insert(piece);
    return true;
}

} // namespace vorlik
