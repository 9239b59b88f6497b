// What the key test's hosts share: each records every key event its own
// callback gets, one line on standard output, with the console's state then:
// "open release Control_L", "closed press a", "closed text a". Keys carry
// the X keysym names the test presses them by; a key not among them is "other".
#pragma once

#include <vorlik/Console.h>

#include <cstdio>

namespace keytest {

inline void record(const char* what, const char* name) {
    std::printf("%s %s %s\n", vorlik::gConsole && vorlik::gConsole->open ? "open" : "closed", what,
                name);
    std::fflush(stdout);
}

inline void recordText(unsigned int codepoint) {
    const char text[2] = {codepoint > 32 && codepoint < 127 ? static_cast<char>(codepoint) : '?',
                          0};
    record("text", text);
}

// A letter or the backquote as the keysym names them.
inline const char* characterName(int c) {
    static char letter[2];
    if (c == '`')
        return "grave";
    if (c >= 'a' && c <= 'z') {
        letter[0] = static_cast<char>(c);
        return letter;
    }
    return "other";
}

} // namespace keytest
