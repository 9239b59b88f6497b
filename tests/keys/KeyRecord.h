// What the key test's hosts share: each records every key event its own
// callback gets, one line on standard output, with the console's state then:
// "open release Control_L", "closed press a", "closed text a". Keys carry
// the X keysym names the test presses them by; a key not among them is "other".
#pragma once

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// With the argument "binds", the host binds keys as a game would: its
// functions record each call, "closed bind +rec w", and the binds name key
// places. Run once extended mode is on.
inline const char* recordCall(const char* name, std::vector<std::string>* args) {
    std::string call = name;
    for (const std::string& a : *args)
        call += " " + a;
    record("bind", call.c_str());
    return "";
}

inline void bindKeysIfAsked(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "binds") != 0)
        return;
    vorlik::CVar("+rec", [](std::vector<std::string>* a) { return recordCall("+rec", a); });
    vorlik::CVar("-rec", [](std::vector<std::string>* a) { return recordCall("-rec", a); });
    vorlik::CVar("rec", [](std::vector<std::string>* a) { return recordCall("rec", a); });
    vorlik::Console* c = vorlik::gConsole;
    c->setDefaultBind("w", "+rec");
    c->setDefaultBind("f2", "rec f2");
    c->setDefaultBind("kp_enter", "rec kp_enter");
    c->setDefaultBind("y", "rec y");
    c->setDefaultBind("slash", "rec slash");
}

} // namespace keytest
