// The terminal's key bytes as the console's keys. xterm sends a cursor key as
// CSI (ESC [) or, in application mode, SS3 (ESC O) and a letter; with a
// modifier as CSI 1 ; m letter, where m - 1 holds Shift (1), Alt (2) and
// Ctrl (4). The editing keys are CSI n ~ (1 or 7 Home, 4 or 8 End, 2 Insert,
// 3 Delete, 5 Page Up, 6 Page Down), with ; m likewise. rxvt sends Ctrl
// with a cursor key as SS3 and a lower-case letter. A bracketed paste comes
// between CSI 200 ~ and CSI 201 ~.
#include "backends/terminal/TerminalKeys.h"

#include <cstdlib>

namespace vorlik {
namespace terminal {

namespace {

const unsigned char kEsc = 27;
const char kPasteEnd[] = "\x1b[201~";
const std::size_t kPasteEndSize = sizeof kPasteEnd - 1;

KeyEvent character(char c) {
    KeyEvent e;
    e.kind = KeyEvent::Kind::Character;
    e.character = c;
    return e;
}

KeyEvent key(ConsoleKey k, int modifiers) {
    KeyEvent e;
    e.kind = KeyEvent::Kind::Key;
    e.key = k;
    e.modifiers = modifiers;
    return e;
}

// A cursor key's final letter; false for any other.
bool cursorKey(unsigned char c, ConsoleKey* k) {
    switch (c) {
    case 'A': *k = ConsoleKey::Up; return true;
    case 'B': *k = ConsoleKey::Down; return true;
    case 'C': *k = ConsoleKey::Right; return true;
    case 'D': *k = ConsoleKey::Left; return true;
    case 'H': *k = ConsoleKey::Home; return true;
    case 'F': *k = ConsoleKey::End; return true;
    default: return false;
    }
}

// CSI n ~: the editing keys by number.
bool tildeKey(int n, ConsoleKey* k) {
    switch (n) {
    case 1: case 7: *k = ConsoleKey::Home; return true;
    case 4: case 8: *k = ConsoleKey::End; return true;
    case 2: *k = ConsoleKey::Insert; return true;
    case 3: *k = ConsoleKey::Delete; return true;
    case 5: *k = ConsoleKey::PageUp; return true;
    case 6: *k = ConsoleKey::PageDown; return true;
    default: return false;
    }
}

// xterm's modifier parameter m as the console's bits.
int modifierBits(int m) {
    if (m < 2)
        return 0;
    const int bits = m - 1;
    return ((bits & 1) ? KEYMOD_SHIFT : 0) | ((bits & 2) ? KEYMOD_ALT : 0) |
           ((bits & 4) ? KEYMOD_CTRL : 0);
}

// The parameters of a CSI as numbers; an empty one is 0.
std::vector<int> numbers(const std::string& params) {
    std::vector<int> out(1, 0);
    for (char c : params) {
        if (c == ';')
            out.push_back(0);
        else if (c >= '0' && c <= '9' && out.back() < 100000)
            out.back() = out.back() * 10 + (c - '0');
    }
    return out;
}

} // namespace

void KeyDecoder::feed(const char* bytes, std::size_t size, std::vector<KeyEvent>& out) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (state) {
        case State::Ground: ground(c, out); break;
        case State::Escape: escape(c, out); break;
        case State::Csi: csi(c, out); break;
        case State::Ss3: ss3(c, out); break;
        case State::Paste: paste(c, out); break;
        }
    }
}

void KeyDecoder::timeOut() {
    if (state != State::Paste)
        state = State::Ground;
    alt = false;
}

bool KeyDecoder::waiting() const {
    return state == State::Escape || state == State::Csi || state == State::Ss3;
}

void KeyDecoder::ground(unsigned char c, std::vector<KeyEvent>& out) {
    const bool lfAfterCr = afterCr && c == '\n';
    afterCr = c == '\r';
    if (lfAfterCr)
        return;
    if (c == kEsc) {
        state = State::Escape;
        alt = false;
        return;
    }
    if (c == '\r' || c == '\n') {
        out.push_back(character(13));
    } else if (c == 0x7f || c == 8) {
        out.push_back(character(8));
    } else if (c == '\t') {
        out.push_back(character(9));
    } else if (c >= 1 && c <= 26) {
        out.push_back(key(static_cast<ConsoleKey>('a' + c - 1), KEYMOD_CTRL));
    } else if (c >= 32) {
        out.push_back(character(static_cast<char>(c))); // UTF-8 goes byte by byte
    } // NUL and the other control characters mean nothing here
}

void KeyDecoder::escape(unsigned char c, std::vector<KeyEvent>& out) {
    state = State::Ground;
    if (c == '[') {
        state = State::Csi;
        params.clear();
    } else if (c == 'O') {
        state = State::Ss3;
    } else if (c == kEsc) {
        state = State::Escape; // ESC ESC [ D: Alt with a cursor key in some terminals
        alt = true;
        return;
    } else if (c == 0x7f || c == 8) {
        out.push_back(key(ConsoleKey::Backspace, KEYMOD_ALT));
    } else if (c >= 'a' && c <= 'z') {
        out.push_back(key(static_cast<ConsoleKey>(c), KEYMOD_ALT));
    } else if (c >= 'A' && c <= 'Z') {
        out.push_back(key(static_cast<ConsoleKey>(c - 'A' + 'a'), KEYMOD_ALT | KEYMOD_SHIFT));
    } // Alt with anything else means nothing here
    if (state == State::Ground)
        alt = false;
}

void KeyDecoder::csi(unsigned char c, std::vector<KeyEvent>& out) {
    if (c >= 0x20 && c <= 0x3f) { // parameter and intermediate bytes
        if (params.size() < kMaxParams)
            params += static_cast<char>(c);
        return;
    }
    state = State::Ground;
    if (c >= 0x40 && c <= 0x7e)
        finishCsi(c, out);
    alt = false; // a control byte inside a sequence ends it unread
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<KeyEvent>& out) {
    const std::vector<int> n = numbers(params);
    const int mods = (n.size() > 1 ? modifierBits(n[1]) : 0) | (alt ? KEYMOD_ALT : 0);
    ConsoleKey k;
    if (cursorKey(final, &k)) {
        out.push_back(key(k, mods));
    } else if (final >= 'a' && final <= 'd' && params.empty()) { // rxvt: Shift with a cursor key
        cursorKey(static_cast<unsigned char>(final - 'a' + 'A'), &k);
        out.push_back(key(k, KEYMOD_SHIFT | mods));
    } else if (final == '~' && n[0] == 200) {
        state = State::Paste;
        pasted.clear();
    } else if (final == '~' && tildeKey(n[0], &k)) {
        out.push_back(key(k, mods));
    } // other sequences (Shift-Tab, function keys, reports) mean nothing here
}

void KeyDecoder::ss3(unsigned char c, std::vector<KeyEvent>& out) {
    state = State::Ground;
    const int mods = alt ? KEYMOD_ALT : 0;
    alt = false;
    ConsoleKey k;
    if (cursorKey(c, &k))
        out.push_back(key(k, mods));
    else if (c >= 'a' && c <= 'd' && cursorKey(static_cast<unsigned char>(c - 'a' + 'A'), &k))
        out.push_back(key(k, KEYMOD_CTRL | mods)); // rxvt: Ctrl with a cursor key
    else if (c == 'M')
        out.push_back(character(13)); // the keypad's Enter
}

void KeyDecoder::paste(unsigned char c, std::vector<KeyEvent>& out) {
    pasted += static_cast<char>(c);
    const std::size_t size = pasted.size();
    if (size >= kPasteEndSize && pasted.compare(size - kPasteEndSize, kPasteEndSize, kPasteEnd) == 0) {
        pasted.resize(size - kPasteEndSize);
        state = State::Ground;
    } else if (size < kPasteChunk) {
        return;
    }
    // The end, or a long paste's part: all of it but what could begin the end
    // marker, and a CR whose LF may follow.
    std::size_t keep = state == State::Paste ? kPasteEndSize : 0;
    if (state == State::Paste && pasted[size - keep - 1] == '\r')
        ++keep;
    KeyEvent e;
    e.kind = KeyEvent::Kind::Paste;
    e.text = pasted.substr(0, pasted.size() - keep);
    pasted.erase(0, pasted.size() - keep);
    if (!e.text.empty())
        out.push_back(std::move(e));
}

} // namespace terminal
} // namespace vorlik
