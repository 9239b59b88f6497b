// The bytes a terminal sends for its keys, turned into the console's keys.
// Pure byte work, no terminal: the escape sequences of xterm and its kin (CSI
// and SS3 forms, modifier parameters, rxvt's variants), readline's control
// characters, Alt as a leading ESC, and bracketed paste. Internal to the
// terminal backend.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {
namespace terminal {

struct KeyEvent {
    enum class Kind {
        Character, // typed: printable bytes (text), 13 Enter, 9 Tab, 8 Backspace (keys)
        Key,       // keyEvent(key, modifiers)
        Paste,     // pasteEvent(text): a bracketed paste, or a part of a long one
    };
    Kind kind = Kind::Character;
    char character = 0;
    ConsoleKey key = ConsoleKey::Left;
    int modifiers = 0;
    std::string text;
};

class KeyDecoder {
public:
    // Decodes the bytes, appending the keys they complete; an unfinished
    // sequence waits for the next bytes.
    void feed(const char* bytes, std::size_t size, std::vector<KeyEvent>& out);
    void feed(const std::string& bytes, std::vector<KeyEvent>& out) {
        feed(bytes.data(), bytes.size(), out);
    }
    // No byte followed in time: a lone ESC (the Escape key, which means nothing
    // here) or an unfinished sequence is dropped. A paste keeps waiting for its end.
    void timeOut();
    bool waiting() const; // an unfinished sequence is held (timeOut would drop it)
    bool pasting() const { return state == State::Paste; } // inside a bracketed paste

    static constexpr std::size_t kPasteChunk = 64 * 1024; // a longer paste is handed on in parts

private:
    enum class State { Ground, Escape, Csi, Ss3, Paste };
    void ground(unsigned char c, std::vector<KeyEvent>& out);
    void escape(unsigned char c, std::vector<KeyEvent>& out);
    void csi(unsigned char c, std::vector<KeyEvent>& out);
    void ss3(unsigned char c, std::vector<KeyEvent>& out);
    void paste(unsigned char c, std::vector<KeyEvent>& out);
    void finishCsi(unsigned char final, std::vector<KeyEvent>& out);

    State state = State::Ground;
    bool alt = false;      // an ESC came before this sequence
    bool afterCr = false;  // the last byte was CR: an LF right after it is the same Enter
    std::string params;    // a CSI's parameter bytes, at most kMaxParams
    std::string pasted;    // the text of a paste so far
    static constexpr std::size_t kMaxParams = 16;
};

} // namespace terminal
} // namespace vorlik
