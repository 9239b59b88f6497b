// The console's own key rules, as every backend reaches them: keyEvent and
// textEvent in the order a window system sends them (the key, then its text),
// the pointer and the wheel, and the display scale of the text. A console with
// no renderer, in a fresh working directory: no window, no context.
#include "TestSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// One event: a key press (with its modifiers) or a code point of text.
struct Event {
    bool text;
    ConsoleKey key;
    int mods;
    unsigned int codepoint;
    bool taken; // what the call must return
};

Event press(ConsoleKey key, int mods, bool taken) {
    return {false, key, mods, 0, taken};
}
Event press(char key, int mods, bool taken) {
    return {false, ConsoleKey(key), mods, 0, taken};
}
Event text(unsigned int codepoint, bool taken) {
    return {true, ConsoleKey(0), 0, codepoint, taken};
}

const int CTRL = KEYMOD_CTRL, ALT = KEYMOD_ALT, SHIFT = KEYMOD_SHIFT;

struct Case {
    const char* name;
    bool open;        // at the start
    const char* line; // the command line at the start (after "help" has run)
    std::vector<Event> events;
    bool openAfter;
    const char* lineAfter;
    const char* copied; // what reached the clipboard, or null for nothing
};

const Case kCases[] = {
    {"the toggle opens, and its backquote is not typed",
     false,
     "x",
     {press(ConsoleKey::Toggle, 0, true), text('`', true)},
     true,
     "x",
     nullptr},
    {"the toggle closes, and its tilde is not typed either",
     true,
     "x",
     {press(ConsoleKey::Toggle, SHIFT, true), text('~', true)},
     false,
     "x",
     nullptr},
    {"a held toggle key does not flicker, nor type",
     true,
     "",
     {press(ConsoleKey::Toggle, 0, true), text('`', true),
      press(ConsoleKey::Toggle, KEYMOD_REPEAT, true), text('`', true)},
     false,
     "",
     nullptr},
    {"open and typing at once",
     false,
     "",
     {press(ConsoleKey::Toggle, 0, true), text('`', true), press('a', 0, true), text('a', true)},
     true,
     "a",
     nullptr},
    {"closed, letters, Enter and Backspace are the host's",
     false,
     "ab",
     {press('q', 0, false), text('q', false), press(ConsoleKey::Enter, 0, false),
      press(ConsoleKey::Backspace, 0, false), press('v', CTRL, false)},
     false,
     "ab",
     nullptr},
    {"closed, Up and Down are the host's",
     false,
     "partial",
     {press(ConsoleKey::Up, 0, false), press(ConsoleKey::Down, 0, false)},
     false,
     "partial",
     nullptr},
    {"closed, every key but the toggle is the host's, presses and releases",
     false,
     "x",
     {press(ConsoleKey::Modifier, 0, false), press(ConsoleKey::PageUp, 0, false),
      press('w', CTRL, false), press(ConsoleKey::Other, 0, false),
      press('w', CTRL | KEYMOD_RELEASE, false), press(ConsoleKey::Escape, 0, false)},
     false,
     "x",
     nullptr},
    {"open, a modifier alone is taken, and its release is the host's",
     true,
     "x",
     {press(ConsoleKey::Modifier, 0, true), press(ConsoleKey::Modifier, CTRL | KEYMOD_REPEAT, true),
      press(ConsoleKey::Modifier, CTRL | KEYMOD_RELEASE, false)},
     true,
     "x",
     nullptr},
    {"a release between a key and its text leaves the text dropped",
     true,
     "a b",
     {press('w', CTRL, true), press('w', CTRL | KEYMOD_RELEASE, false), text('w', true)},
     true,
     "a ",
     nullptr},
    {"the toggle's release is the host's too",
     true,
     "x",
     {press(ConsoleKey::Toggle, 0, true), press(ConsoleKey::Toggle, KEYMOD_RELEASE, false),
      text('`', true)},
     false,
     "x",
     nullptr},
    {"Down after Up brings the partial line back",
     true,
     "partial",
     {press(ConsoleKey::Up, 0, true), press(ConsoleKey::Down, 0, true)},
     true,
     "partial",
     nullptr},
    {"Up during a reverse search takes the match, then walks on",
     true,
     "",
     {press('r', CTRL, true), text('h', true), press(ConsoleKey::Up, 0, true), text('x', true)},
     true,
     "helpx",
     nullptr},
    {"Escape is always the host's",
     true,
     "x",
     {press(ConsoleKey::Escape, 0, false), text(27, true)},
     true,
     "x",
     nullptr},
    {"a key with no meaning is taken, and its text still typed",
     true,
     "",
     {press(ConsoleKey::Other, 0, true), text('z', true)},
     true,
     "z",
     nullptr},
    {"typed text is lowered as classic mode lowers it",
     true,
     "",
     {press('h', SHIFT, true), text('H', true)},
     true,
     "h",
     nullptr},
    {"Latin-1 is typed, beyond it nothing",
     true,
     "",
     {text(0xE9, true), text(0x263A, true), text('!', true)},
     true,
     "\xE9!",
     nullptr},
    {"control characters in the text are not typed",
     true,
     "a",
     {text(8, true), text(13, true), text(127, true)},
     true,
     "a",
     nullptr},
    {"Backspace as a key",
     true,
     "abc",
     {press(ConsoleKey::Backspace, 0, true), text(8, true)},
     true,
     "ab",
     nullptr},
    {"Tab completes, and its text is dropped",
     true,
     "triangle.si",
     {press(ConsoleKey::Tab, 0, true), text('\t', true)},
     true,
     "triangle.size",
     nullptr},
    {"Ctrl-W kills a word",
     true,
     "triangle.size 2",
     {press('w', CTRL, true)},
     true,
     "triangle.size ",
     nullptr},
    {"Ctrl-Backspace kills a word",
     true,
     "triangle.size 2",
     {press(ConsoleKey::Backspace, CTRL, true)},
     true,
     "triangle.size ",
     nullptr},
    {"Alt-B moves a word back, and the b it types is dropped",
     true,
     "one two",
     {press('b', ALT, true), text('b', true), text('x', true)},
     true,
     "one xtwo",
     nullptr},
    {"Home and Left move, the next text goes there",
     true,
     "bc",
     {press(ConsoleKey::Home, 0, true), text('a', true), press(ConsoleKey::End, 0, true),
      press(ConsoleKey::Left, 0, true), text('_', true)},
     true,
     "ab_c",
     nullptr},
    {"Ctrl with a letter of no meaning is taken, so no host binding fires",
     true,
     "x",
     {press('c', CTRL, true), press('q', CTRL, true), press(ConsoleKey::Tab, CTRL, true)},
     true,
     "x",
     nullptr},
    {"Ctrl-V pastes, and its v is dropped",
     true,
     "a ",
     {press('v', CTRL, true), text('v', true)},
     true,
     "a pasted",
     nullptr},
    {"Shift-Insert pastes",
     true,
     "",
     {press(ConsoleKey::Insert, SHIFT, true)},
     true,
     "pasted",
     nullptr},
    {"Ctrl-Shift-C copies the line",
     true,
     "console.blend",
     {press('c', CTRL | SHIFT, true), text('C', true)},
     true,
     "console.blend",
     "console.blend"},
    {"Ctrl-Insert copies the line",
     true,
     "triangle.size 2",
     {press(ConsoleKey::Insert, CTRL, true)},
     true,
     "triangle.size 2",
     "triangle.size 2"},
    {"Insert alone does nothing and is taken",
     true,
     "x",
     {press(ConsoleKey::Insert, 0, true)},
     true,
     "x",
     nullptr},
    {"keys that make no text leave the next text alone",
     true,
     "",
     {press(ConsoleKey::Home, 0, true), text('a', true), press(ConsoleKey::Delete, 0, true),
      text('b', true)},
     true,
     "ab",
     nullptr},
    {"a key of no meaning after a taken one ends the drop",
     true,
     "a b",
     {press('w', CTRL, true), press(ConsoleKey::Other, 0, true), text('c', true)},
     true,
     "a c",
     nullptr},
};

class Events : public TempDirTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->setClipboard({[] { return std::string("pasted"); },
                                [this](const std::string& s) { copied.push_back(s); }});
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    std::vector<std::string> copied;
};

TEST_P(Events, KeyThenTextAsTheBackendsSendThem) {
    const Case& c = GetParam();
    CVar size("triangle.size", 1.0f);
    gConsole->commandLine = "help";
    gConsole->processKey('\r');
    gConsole->commandLine = c.line;
    if (gConsole->open != c.open)
        gConsole->toggle();
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        const Event& e = c.events[i];
        SCOPED_TRACE("event " + std::to_string(i));
        const bool taken =
            e.text ? gConsole->textEvent(e.codepoint) : gConsole->keyEvent(e.key, e.mods);
        EXPECT_EQ(taken, e.taken);
    }
    EXPECT_EQ(gConsole->open, c.openAfter);
    EXPECT_EQ(gConsole->commandLine, c.lineAfter);
    if (c.copied)
        EXPECT_EQ(copied, std::vector<std::string>{c.copied});
    else
        EXPECT_TRUE(copied.empty());
}

INSTANTIATE_TEST_SUITE_P(, Events, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

class EventRuns : public TempDirTest {
protected:
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
};

// Enter runs the line; paste with a line break runs each line; the clipboard
// keys with no clipboard set do nothing, and are still the console's.
TEST_F(EventRuns, EnterAndPasteRunLines) {
    CVar size("triangle.size", 1.0f);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    for (char ch : std::string("triangle.size = 2"))
        gConsole->textEvent(static_cast<unsigned char>(ch));
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey::Enter, 0));
    EXPECT_TRUE(gConsole->textEvent('\r'));
    EXPECT_EQ(size.getFloat(), 2.0f);
    EXPECT_EQ(gConsole->commandLine, "");
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey('v'), KEYMOD_CTRL));
    EXPECT_EQ(gConsole->commandLine, "");
    gConsole->setClipboard({[] { return std::string("triangle.size = 3\ntriangle"); }, {}});
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey('v'), KEYMOD_CTRL));
    EXPECT_EQ(size.getFloat(), 3.0f);
    EXPECT_EQ(gConsole->commandLine, "triangle");
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey::Insert, KEYMOD_CTRL)); // no set: nothing copied
}

// A host names the keys it keeps while the console is open: they are left
// whatever they would mean (Up walks no history), the others taken, Escape
// among them once it is no longer named.
TEST_F(EventRuns, TheHostKeepsTheKeysItNames) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->commandLine = "help";
    gConsole->processKey('\r');
    gConsole->setHostKeys({ConsoleKey::Up, ConsoleKey::Other});
    EXPECT_FALSE(gConsole->keyEvent(ConsoleKey::Up, 0));
    EXPECT_FALSE(gConsole->keyEvent(ConsoleKey::Other, KEYMOD_CTRL));
    EXPECT_EQ(gConsole->commandLine, "");
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey::Escape, 0));
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey::Down, 0));
    EXPECT_FALSE(gConsole->keyEvent(ConsoleKey::Escape, KEYMOD_RELEASE));
    gConsole->setHostKeys({});
    EXPECT_TRUE(gConsole->keyEvent(ConsoleKey::Up, 0));
    EXPECT_EQ(gConsole->commandLine, "help");
    EXPECT_TRUE(gConsole->open);
}

// Typed letters keep their case in extended mode, so a string variable can
// hold "The Big One" (names are matched in any case there); every letter in
// classic mode is lowered as it is typed.
TEST_F(EventRuns, TypedLettersKeepTheirCaseInExtendedModeOnly) {
    struct Run {
        bool extended;
        const char* typed;
        const char* line;
    };
    const Run runs[] = {
        {true, "Player.name = \"The Big One\" X", "Player.name = \"The Big One\" X"},
        {true, "echo \"A\" \"B", "echo \"A\" \"B"},
        {false, "Player.name = \"The Big One\"", "player.name = \"the big one\""},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.typed);
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        if (r.extended)
            gConsole->enableExtendedMode();
        for (const char* p = r.typed; *p; ++p)
            gConsole->textEvent(static_cast<unsigned char>(*p));
        EXPECT_EQ(gConsole->commandLine, r.line);
        delete gConsole;
    }
}

// The pointer: a left-button drag scrolls the open console by the pixels
// moved since the last event (down: older text), steps of one pixel do not,
// the first move measures from the press, and other buttons never scroll.
TEST_F(EventRuns, LeftDragsScrollAndTheWheelAddsFractions) {
    int width = 800, height = 600;
    new Console(&width, &height, 12, 0.75f, ConsoleRenderer::Headless);
    for (int i = 0; i < 60; ++i)
        gConsole->print("line %d", i);
    struct Step {
        enum { Press, Release, Move } kind;
        int button, y;
        bool taken;
        int offset; // scrollOffset after it
    };
    const Step steps[] = {
        {Step::Press, 0, 100, true, 0}, {Step::Move, 0, 101, false, 0},
        {Step::Move, 0, 102, false, 0}, {Step::Move, 0, 110, true, 8},
        {Step::Move, 0, 105, true, 3},  {Step::Release, 0, 105, true, 3},
        {Step::Move, 0, 140, false, 3}, {Step::Press, 2, 140, false, 3},
        {Step::Move, 0, 180, false, 3}, {Step::Press, 0, 50, true, 3},
        {Step::Move, 0, 60, true, 13},  {Step::Move, 0, 0, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("y " + std::to_string(s.y));
        const bool taken = s.kind == Step::Move
                               ? gConsole->pointerMove(20, s.y)
                               : gConsole->pointerButton(s.button, s.kind == Step::Press, 20,
                                                         s.y, 0);
        EXPECT_EQ(taken, s.taken);
        EXPECT_EQ(gConsole->scrollOffset, s.offset);
    }
    // The wheel: two half notches are one, three rows of 17 pixels.
    EXPECT_TRUE(gConsole->wheelEvent(0.5));
    EXPECT_EQ(gConsole->scrollOffset, 0);
    EXPECT_TRUE(gConsole->wheelEvent(0.5));
    EXPECT_EQ(gConsole->scrollOffset, 3 * 17);
    EXPECT_TRUE(gConsole->wheelEvent(-1.0));
    EXPECT_EQ(gConsole->scrollOffset, 0);
    gConsole->toggle();
    EXPECT_FALSE(gConsole->wheelEvent(1.0));
    EXPECT_FALSE(gConsole->pointerButton(0, true, 20, 10, 0));
    EXPECT_FALSE(gConsole->pointerMove(20, 100));
    EXPECT_EQ(gConsole->scrollOffset, 0);
}

// The text size follows the display: the drawn size is the size at scale 1
// times the scale, and "console.font_size" keeps the size at scale 1, so a
// file saved at one scale draws right at another.
TEST_F(EventRuns, FontSizeAtScaleOneIsSavedAndDrawnTimesTheScale) {
    struct Run {
        float scale;
        const char* saved; // "cvar.ini" before the run, or null
        int setTo;         // setFontSize during the run, or 0
        int drawn;         // fontSize after the first frame
        const char* record;
    };
    const Run runs[] = {
        {1.0f, nullptr, 0, 12, "1 console.font_size 12\n"},
        {2.0f, "1 console.font_size 12\n", 0, 24, "1 console.font_size 12\n"},
        {2.0f, "1 console.font_size 20\n", 0, 40, "1 console.font_size 20\n"},
        {1.0f, "1 console.font_size 20\n", 0, 20, "1 console.font_size 20\n"},
        {1.5f, nullptr, 16, 24, "1 console.font_size 16\n"},
        {2.0f, nullptr, 256, 192, "1 console.font_size 96\n"}, // the variable's range
    };
    for (const Run& r : runs) {
        SCOPED_TRACE("scale " + std::to_string(r.scale) + " saved " + (r.saved ? r.saved : "-"));
        if (r.saved)
            writeFile("cvar.ini", r.saved);
        else
            writeFile("cvar.ini", "");
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->enableExtendedMode();
        gConsole->setDisplayScale(r.scale);
        if (r.setTo)
            gConsole->setFontSize(r.setTo);
        gConsole->render(); // the saved variable takes effect at a frame
        EXPECT_EQ(gConsole->fontSize, r.drawn);
        EXPECT_EQ(gConsole->displayScale(), r.scale);
        delete gConsole;
        EXPECT_NE(readFile("cvar.ini").find(r.record), std::string::npos) << readFile("cvar.ini");
    }
}

// Classic mode: a console no one gives a scale draws at the size it was made with,
// and a scale a screen never has is taken as 1.
TEST_F(EventRuns, ScaleStartsAtOneAndNonsenseIsOne) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    EXPECT_EQ(gConsole->displayScale(), 1.0f);
    for (float nonsense : {0.0f, -2.0f, 1e9f, std::nanf("")}) {
        gConsole->setDisplayScale(2.0f);
        gConsole->setDisplayScale(nonsense);
        EXPECT_EQ(gConsole->displayScale(), 1.0f);
        EXPECT_EQ(gConsole->fontSize, 12);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
