// The terminal's bytes as keys: every form a terminal sends, split anywhere.
#include "backends/terminal/TerminalKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlik {
namespace {

using terminal::KeyDecoder;
using terminal::KeyEvent;

// An event as a short text: "c:x" a character, "k:<code>+<mods>" a key
// (letters as themselves), "p:<text>" a paste.
std::string describe(const KeyEvent& e) {
    // The cast to unsigned keeps bytes from 0x80 up, such as the two of a UTF-8 "é", in the branch
    // that shows them as themselves; a signed char would be negative there and come out as a
    // number. Control characters are written in decimal, so CR reads "c:13" and Tab "c:9".
    switch (e.kind) {
    case KeyEvent::Kind::Character:
        return "c:" + (static_cast<unsigned char>(e.character) >= 32
                           ? std::string(1, e.character)
                           : std::to_string(static_cast<int>(e.character)));
    case KeyEvent::Kind::Key: {
        // Only lower-case letters are shown as letters. An expected "k:b+5" therefore also states
        // that Alt with a capital B arrives as the key 'b' with Shift among its modifiers.
        const int code = static_cast<int>(e.key);
        const std::string name = code >= 'a' && code <= 'z' ? std::string(1, char(code))
                                                            : std::to_string(code);
        return "k:" + name + "+" + std::to_string(e.modifiers);
    }
    case KeyEvent::Kind::Paste:
        return "p:" + e.text;
    }
    return "?";
}

std::string decode(const std::string& bytes, bool byteByByte) {
    // A new decoder for each call, so an unfinished sequence left by one case cannot leak into the
    // next.
    KeyDecoder d;
    std::vector<KeyEvent> events;
    // Both ways append to the same vector, so the result covers the whole input however it was
    // cut.
    if (byteByByte)
        for (char c : bytes)
            d.feed(&c, 1, events);
    else
        d.feed(bytes, events);
    std::string out;
    // No events give an empty string, which is what the empty paste expects.
    for (const KeyEvent& e : events)
        out += (out.empty() ? "" : " ") + describe(e);
    return out;
}

// The codes come from the enum, so the expected texts below follow it if its values change.
const std::string L = std::to_string(int(ConsoleKey::Left)), R = std::to_string(int(ConsoleKey::Right)),
                  U = std::to_string(int(ConsoleKey::Up)), D = std::to_string(int(ConsoleKey::Down)),
                  HOME = std::to_string(int(ConsoleKey::Home)), END = std::to_string(int(ConsoleKey::End)),
                  DEL = std::to_string(int(ConsoleKey::Delete)), INS = std::to_string(int(ConsoleKey::Insert)),
                  PGUP = std::to_string(int(ConsoleKey::PageUp)),
                  PGDN = std::to_string(int(ConsoleKey::PageDown)),
                  BS = std::to_string(int(ConsoleKey::Backspace));

TEST(KeyDecoder, SequencesOfEveryForm) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string keys;
    };
    // Modifiers add up as Shift 1, Ctrl 2, Alt 4, which are not the numbers sent: "1;5" is Ctrl
    // and expects +2, "1;7" is Ctrl with Alt and expects +6. Literals such as "\x1b" "b" are split
    // because b, f and B are hex digits and would otherwise join the escape. The case with a NUL
    // gives its length, since a plain literal would end at the first byte.
    const Case cases[] = {
        {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "k:" + U + "+0 k:" + D + "+0 k:" + R + "+0 k:" + L + "+0"},
        {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", "k:" + U + "+0 k:" + D + "+0 k:" + R + "+0 k:" + L + "+0"},
        {"Home and End, letters", "\x1b[H\x1b[F\x1bOH\x1bOF",
         "k:" + HOME + "+0 k:" + END + "+0 k:" + HOME + "+0 k:" + END + "+0"},
        {"Home and End, numbers", "\x1b[1~\x1b[7~\x1b[4~\x1b[8~",
         "k:" + HOME + "+0 k:" + HOME + "+0 k:" + END + "+0 k:" + END + "+0"},
        {"Insert, Delete, pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         "k:" + INS + "+0 k:" + DEL + "+0 k:" + PGUP + "+0 k:" + PGDN + "+0"},
        {"Ctrl, Alt, Shift with arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;3D\x1b[1;2A\x1b[1;7B",
         "k:" + L + "+2 k:" + R + "+2 k:" + L + "+4 k:" + U + "+1 k:" + D + "+6"},
        {"Ctrl with Home, Delete", "\x1b[1;5H\x1b[3;5~", "k:" + HOME + "+2 k:" + DEL + "+2"},
        {"rxvt: Ctrl and Shift with arrows", "\x1bOd\x1bOc\x1b[a", "k:" + L + "+2 k:" + R + "+2 k:" + U + "+1"},
        {"Alt as ESC ESC before an arrow", "\x1b\x1b[D", "k:" + L + "+4"},
        {"Alt with letters", "\x1b" "b\x1b" "f\x1b" "B", "k:b+4 k:f+4 k:b+5"},
        {"Alt-Backspace", "\x1b\x7f", "k:" + BS + "+4"},
        {"readline's control keys", "\x01\x05\x0b\x15\x17\x19\x12\x07\x04",
         "k:a+2 k:e+2 k:k+2 k:u+2 k:w+2 k:y+2 k:r+2 k:g+2 k:d+2"},
        {"Backspace both ways, Tab", "\x7f\x08\t", "c:8 c:8 c:9"},
        {"Enter as CR, LF, CR LF, keypad", "\r\n\r\r\n\n\x1bOM", "c:13 c:13 c:13 c:13 c:13"},
        {"text, UTF-8 byte by byte", "a Z\xc3\xa9", "c:a c:  c:Z c:\xc3 c:\xa9"},
        {"function keys and reports mean nothing", "\x1b[15~\x1b[Z\x1b[?1;2cx\x1b[200", "c:x"},
        {"NUL and other control bytes mean nothing", std::string("\0\x1c\x1f", 3) + "y", "c:y"},
        {"an overlong parameter list still ends", "\x1b[" + std::string(100, '1') + "~z", "c:z"},
        {"bracketed paste keeps every byte", "\x1b[200~Ab\r\n\x1b[D\tc\x1b[201~q",
         "p:Ab\r\n\x1b[D\tc c:q"},
        {"an empty paste is nothing", "\x1b[200~\x1b[201~", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.bytes, false), c.keys);
        // Fed singly, every ESC and every CR is the last byte of its call. The decoder has to
        // carry its state over to still make one key of an arrow sequence and one Enter of CR LF.
        EXPECT_EQ(decode(c.bytes, true), c.keys); // however the reads split them
    }
}

// ESC may be a key or the start of a sequence, so the decoder holds it until more bytes come or
// timeOut is called. Without the timeout the "b" would read as Alt-B, "k:b+4".
TEST(KeyDecoder, LoneEscapeAfterTheWaitIsNoAlt) {
    KeyDecoder d;
    std::vector<KeyEvent> events;
    d.feed("\x1b", events);
    EXPECT_TRUE(d.waiting());
    d.timeOut();
    EXPECT_FALSE(d.waiting());
    d.feed("b", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(describe(events[0]), "c:b");

    // An unfinished sequence is dropped too, and the next key stands alone.
    events.clear();
    // Had these bytes been kept, the "D" would end them as a Left arrow sequence.
    d.feed("\x1b[1;", events);
    d.timeOut();
    d.feed("D", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(describe(events[0]), "c:D");
}

TEST(KeyDecoder, LongPasteComesInPartsThatJoinToIt) {
    // Line breaks where the parts split: CR LF must not come apart, nor the end marker.
    std::string text;
    for (int i = 0; text.size() < 3 * KeyDecoder::kPasteChunk; ++i)
        text += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\n");
    // The markers take 6 bytes each and the "x" one, 13 beyond the text. The last step thus
    // delivers everything up to the end marker in one call and the "x" alone in a second.
    for (std::size_t step : {std::size_t(1), std::size_t(4093), text.size() + 12}) {
        SCOPED_TRACE(step);
        const std::string bytes = "\x1b[200~" + text + "\x1b[201~x";
        KeyDecoder d;
        std::vector<KeyEvent> events;
        for (std::size_t at = 0; at < bytes.size(); at += step)
            d.feed(bytes.data() + at, std::min(step, bytes.size() - at), events);
        // Stops here if too little came, because the loop and back() below count on a last event
        // that is not part of the paste.
        ASSERT_GE(events.size(), 3u);
        std::string joined;
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            ASSERT_EQ(events[i].kind, KeyEvent::Kind::Paste);
            EXPECT_LE(events[i].text.size(), KeyDecoder::kPasteChunk);
            // A chunk that would end between CR and LF has to be cut elsewhere, and the joined
            // text must still equal the original byte for byte.
            EXPECT_NE(events[i].text.back(), '\r');
            joined += events[i].text;
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(describe(events.back()), "c:x");
    }
}

} // namespace
} // namespace vorlik
