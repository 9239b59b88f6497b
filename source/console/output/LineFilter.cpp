// The display's line filter: severity first, then the text.
#include "output/LineFilter.h"

#include "output/StyledText.h"

#include <algorithm>

namespace vorlik {

namespace {

// Only A to Z change, whatever the locale; the bytes of other UTF-8 letters must match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool holds(const std::string& text, const std::string& part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

} // namespace

int lineSeverity(int flags) {
    if (flags & LINE_ERROR)
        return 2;
    return (flags & LINE_WARNING) ? 1 : 0;
}

bool LineFilter::shows(const ConsoleLine& line) const {
    if (line.flags & (LINE_COMMAND | LINE_ECHO)) // what was run always shows
        return true;
    if (lineSeverity(line.flags) < minSeverity)
        return false;
    // With byChannel set and no channels listed, every line that reaches this test is hidden.
    if (byChannel && std::find(channels.begin(), channels.end(), line.channel) == channels.end())
        return false;
    // Last, because plainText builds a new string. Escapes are gone before the search, so
    // "er\x1b[1mror" still matches "error".
    return text.empty() || holds(plainText(line.text), text);
}

} // namespace vorlik
