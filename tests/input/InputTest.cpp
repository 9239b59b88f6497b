// The input part: the copy keys and the end of input as key rules, paste
// splitting, the wheel's fractions, and a terminal's typed bytes through the
// console's events.
#include "TestSupport.h"

#include "input/PasteSplitter.h"
#include "input/Scrolling.h"
#include "input/Wheel.h"
#include "prompt/KeyRules.h"

#include <vorlik/Console.h>

#include <climits>
#include <deque>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// Ctrl-F opens the find row where the console can find (extended mode);
// while it is open it takes its keys, Escape among them, and leaves the rest
// of the line editor's keys doing nothing.
TEST(KeyRules, TheFindRowsKeys) {
    // The same key changes meaning with the two flags: Ctrl-F is FindOpen with canFind alone,
    // FindNext once finding is set too, and with neither it falls to the line editor as Edit.
    // PageUp keeps its Edit meaning even while finding.
    const struct {
        const char* what;
        ConsoleKey key;
        int modifiers;
        bool canFind, finding;
        KeyAction action;
    } cases[] = {
        {"Ctrl-F opens it", ConsoleKey('f'), KEYMOD_CTRL, true, false, KeyAction::FindOpen},
        {"Ctrl-F in classic mode", ConsoleKey('f'), KEYMOD_CTRL, false, false, KeyAction::Edit},
        {"Escape is the host's while it is shut", ConsoleKey::Escape, 0, true, false,
         KeyAction::Leave},
        {"Escape closes it", ConsoleKey::Escape, 0, true, true, KeyAction::FindClose},
        {"Enter: next", ConsoleKey::Enter, 0, true, true, KeyAction::FindNext},
        {"Shift-Enter: previous", ConsoleKey::Enter, KEYMOD_SHIFT, true, true,
         KeyAction::FindPrevious},
        {"F3: next", ConsoleKey::F3, 0, true, true, KeyAction::FindNext},
        {"Shift-F3: previous", ConsoleKey::F3, KEYMOD_SHIFT, true, true, KeyAction::FindPrevious},
        {"Ctrl-F again: next", ConsoleKey('f'), KEYMOD_CTRL, true, true, KeyAction::FindNext},
        {"Backspace erases", ConsoleKey::Backspace, 0, true, true, KeyAction::FindErase},
        {"a letter is typed into it", ConsoleKey('q'), 0, true, true, KeyAction::Typed},
        {"the pages still scroll", ConsoleKey::PageUp, 0, true, true, KeyAction::Edit},
        {"Up does nothing", ConsoleKey::Up, 0, true, true, KeyAction::Ignore},
        {"Ctrl-W does nothing", ConsoleKey('w'), KEYMOD_CTRL, true, true, KeyAction::Ignore},
        {"Tab does nothing", ConsoleKey::Tab, 0, true, true, KeyAction::Ignore},
    };
    // Each row starts from a fresh KeyState, so nothing carries over, and fields not set here,
    // such as hostKeys, keep their defaults. The trace names the row when an expectation fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyState state;
        state.open = true;
        state.canFind = c.canFind;
        state.finding = c.finding;
        EXPECT_EQ(decideKey(c.key, c.modifiers, state).action, c.action);
    }
}

TEST(KeyRules, CopyKeysAndEndOfInput) {
    // Ctrl-D gives three results: EndOfInput when inputCanEnd is set, Edit when it is not, and
    // Ignore with Alt added even though input could end. The capital C row matters because
    // copiesSelection below accepts that letter while decideKey does not.
    const struct {
        const char* what;
        ConsoleKey key;
        int modifiers;
        bool inputCanEnd;
        KeyAction action;
    } cases[] = {
        {"Ctrl-Shift-C copies", ConsoleKey('c'), KEYMOD_CTRL | KEYMOD_SHIFT, false,
         KeyAction::Copy},
        {"Ctrl-Insert copies", ConsoleKey::Insert, KEYMOD_CTRL, false, KeyAction::Copy},
        {"Ctrl-C alone copies nothing", ConsoleKey('c'), KEYMOD_CTRL, false, KeyAction::Ignore},
        {"a capital C is no backend's key", ConsoleKey('C'), KEYMOD_CTRL | KEYMOD_SHIFT, false,
         KeyAction::Ignore},
        {"Ctrl-D ends input where it can", ConsoleKey('d'), KEYMOD_CTRL, true,
         KeyAction::EndOfInput},
        {"Ctrl-D deletes elsewhere", ConsoleKey('d'), KEYMOD_CTRL, false, KeyAction::Edit},
        {"Ctrl-Alt-D is no end", ConsoleKey('d'), KEYMOD_CTRL | KEYMOD_ALT, true,
         KeyAction::Ignore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyState state;
        state.open = true;
        state.inputCanEnd = c.inputCanEnd;
        EXPECT_EQ(decideKey(c.key, c.modifiers, state).action, c.action);
    }
    // The one copy rule, as processKey reads it: exact modifiers, either case.
    EXPECT_TRUE(copiesSelection(ConsoleKey('C'), KEYMOD_CTRL | KEYMOD_SHIFT));
    // The repeat flag counts in the exact comparison, so holding Ctrl-Insert down does not count
    // as copying again.
    EXPECT_FALSE(copiesSelection(ConsoleKey::Insert, KEYMOD_CTRL | KEYMOD_REPEAT));
    EXPECT_FALSE(copiesSelection(ConsoleKey::Insert, KEYMOD_SHIFT));
}

// Whose a key is, closed and open, for each kind of key: the host's keys
// are left whatever they would mean to the console.
TEST(KeyRules, WhoseKeyItIs) {
    // A list given through hostKeys replaces the default one, which keeps Escape for the host.
    // With this list Escape becomes an ordinary Press, ignored while the console is open. The rows
    // hold pointers to the vector, so it has to outlive them.
    const std::vector<ConsoleKey> gameKeys{ConsoleKey::Other, ConsoleKey('w')};
    // A row has one kind but two actions, since the kind must not depend on whether the console is
    // open. A release is recognised before the toggle is: the toggle going up is a Release and is
    // left to the host, while the toggle held stays a Toggle and is ignored.
    const struct {
        const char* what;
        ConsoleKey key;
        int modifiers;
        const std::vector<ConsoleKey>* hostKeys;
        KeyKind kind;
        KeyAction closed, open;
    } cases[] = {
        {"the toggle", ConsoleKey::Toggle, 0, nullptr, KeyKind::Toggle, KeyAction::Toggle,
         KeyAction::Toggle},
        {"the toggle held", ConsoleKey::Toggle, KEYMOD_REPEAT, nullptr, KeyKind::Toggle,
         KeyAction::Ignore, KeyAction::Ignore},
        {"the toggle going up", ConsoleKey::Toggle, KEYMOD_RELEASE, nullptr, KeyKind::Release,
         KeyAction::Leave, KeyAction::Leave},
        {"Escape", ConsoleKey::Escape, 0, nullptr, KeyKind::HostKept, KeyAction::Leave,
         KeyAction::Leave},
        {"Escape when the host keeps others", ConsoleKey::Escape, 0, &gameKeys, KeyKind::Press,
         KeyAction::Leave, KeyAction::Ignore},
        {"a kept letter with Ctrl", ConsoleKey('w'), KEYMOD_CTRL, &gameKeys, KeyKind::HostKept,
         KeyAction::Leave, KeyAction::Leave},
        {"a kept key of no name", ConsoleKey::Other, 0, &gameKeys, KeyKind::HostKept,
         KeyAction::Leave, KeyAction::Leave},
        {"Up", ConsoleKey::Up, 0, nullptr, KeyKind::Press, KeyAction::Leave,
         KeyAction::HistoryBack},
        {"Down held", ConsoleKey::Down, KEYMOD_REPEAT, nullptr, KeyKind::Press, KeyAction::Leave,
         KeyAction::HistoryForward},
        {"Up going up", ConsoleKey::Up, KEYMOD_RELEASE, nullptr, KeyKind::Release, KeyAction::Leave,
         KeyAction::Leave},
        {"a modifier alone", ConsoleKey::Modifier, KEYMOD_SHIFT, nullptr, KeyKind::Press,
         KeyAction::Leave, KeyAction::Ignore},
        {"a modifier going up", ConsoleKey::Modifier, KEYMOD_RELEASE, nullptr, KeyKind::Release,
         KeyAction::Leave, KeyAction::Leave},
        {"a key of no name", ConsoleKey::Other, 0, nullptr, KeyKind::Press, KeyAction::Leave,
         KeyAction::Ignore},
        {"Ctrl-W", ConsoleKey('w'), KEYMOD_CTRL, nullptr, KeyKind::Press, KeyAction::Leave,
         KeyAction::Edit},
        {"a letter", ConsoleKey('q'), 0, nullptr, KeyKind::Press, KeyAction::Leave,
         KeyAction::Typed},
        {"Enter", ConsoleKey::Enter, 0, nullptr, KeyKind::Press, KeyAction::Leave,
         KeyAction::Character},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both states are tried against one expected kind; only the expected action switches
        // between the closed and open columns.
        for (bool open : {false, true}) {
            KeyState state;
            state.open = open;
            state.hostKeys = c.hostKeys;
            EXPECT_EQ(keyKind(c.key, c.modifiers, state), c.kind);
            EXPECT_EQ(decideKey(c.key, c.modifiers, state).action, open ? c.open : c.closed);
            // Ownership follows from the action: Leave means the host's, anything else the
            // console's, Ignore included. Escape with gameKeys is thus the host's while closed
            // (Leave) but the console's while open (Ignore), so a key that does nothing is still
            // not passed on.
            EXPECT_EQ(keyOwner(c.key, c.modifiers, state),
                      (open ? c.open : c.closed) == KeyAction::Leave ? KeyOwner::Host
                                                                     : KeyOwner::Console);
        }
    }
}

TEST(PasteSplitterTest, PiecesAndBreaks) {
    // A break separates pieces even when they are empty, so two newlines give three empty pieces
    // around two breaks, and "\r\n" counts as one break. A tab turns into a space and the control
    // byte 0x01 vanishes. The byte 0xFF, which is never valid UTF-8, becomes the replacement
    // character EF BF BD when utf8 is set and passes unchanged otherwise.
    const struct {
        const char* text;
        bool utf8;
        std::vector<std::string> events; // "+piece" inserted, "|" a line break
    } cases[] = {
        {"plain", false, {"+plain"}},
        {"a\nb\r\nc\rd", false, {"+a", "|", "+b", "|", "+c", "|", "+d"}},
        {"tab\there\x01", false, {"+tab here"}},
        {"\n\n", false, {"+", "|", "+", "|", "+"}},
        {"bad\xFFok", true, {"+bad\xEF\xBF\xBDok"}},
        {"bad\xFFok", false, {"+bad\xFFok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> events;
        // The plus sign keeps an empty piece visible in the record and distinct from a break. Both
        // callbacks write to one list, so the order between pieces and breaks is checked too.
        PasteSplitter split([&](const std::string& piece) { events.push_back("+" + piece); },
                            [&] {
                                // Returning true lets the splitter go on to the text after the
                                // break.
                                events.push_back("|");
                                return true;
                            });
        EXPECT_TRUE(split.run(c.text, c.utf8));
        EXPECT_EQ(events, c.events);
        // entered() has to be true exactly when the text held a line break: false for "plain",
        // true for "\n\n".
        EXPECT_EQ(split.entered(), std::string(c.text).find_first_of("\r\n") != std::string::npos);
    }
    // An Enter that stops it: nothing after that break goes in.
    std::vector<std::string> pieces;
    // The piece before the break is inserted before the break callback is asked, so "one" arrives;
    // the false answer then makes run return false and "two" is never delivered.
    PasteSplitter stops([&](const std::string& piece) { pieces.push_back(piece); },
                        [] { return false; });
    EXPECT_FALSE(stops.run("one\ntwo", false));
    EXPECT_EQ(pieces, std::vector<std::string>{"one"});
}

TEST(WheelTest, FractionsAddUpAndClosingForgetsThem) {
    Wheel wheel;
    std::vector<int> notches;
    const auto notch = [&](int direction) { notches.push_back(direction); };
    // 0.4 alone is less than a notch; with 0.7 the sum is 1.1, which gives one notch and leaves
    // 0.1. The return value follows the open flag, not whether a notch came out: this first turn
    // returns true with none.
    EXPECT_TRUE(wheel.turn(0.4, true, notch));
    EXPECT_TRUE(wheel.turn(0.7, true, notch));
    EXPECT_EQ(notches, std::vector<int>{1});
    EXPECT_FALSE(wheel.turn(0.5, false, notch)); // closed: the 0.1 left is forgotten
    // Had the 0.1 survived the closed turn, the sum would be 1.05 and a second notch would appear.
    // The unchanged list proves it was dropped.
    EXPECT_TRUE(wheel.turn(0.95, true, notch));
    EXPECT_EQ(notches, std::vector<int>{1});
    // The callback runs once per whole notch with the direction as its sign, so a turn of several
    // notches backwards shows up as separate -1 entries.
    EXPECT_TRUE(wheel.turn(-2.95, true, notch));
    EXPECT_EQ(notches, (std::vector<int>{1, -1, -1}));
    // Without the cap this amount would keep the callback running practically without end. The 3
    // in the next check are the entries already recorded: 1, -1, -1.
    EXPECT_TRUE(wheel.turn(1e300, true, notch)); // at most a hundred at once
    EXPECT_EQ(notches.size(), 3u + 100u);
}

// Scrolling over fields of its own, as the console wires its fields in.
class ScrollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 100; ++i)
            scrollback.push_front({"line " + std::to_string(i), LINE_TEXT});
        view.offset = &offset;
        view.open = &open;
        view.scrollback = &scrollback;
        view.rows = &rows;
        view.linesAdded = &linesAdded;
        view.features = &features;
        view.layout = [] { return Layout{12, 800, 600}; };
        view.overlay = [] { return 0.75f; };
    }
    // In pixels back from the newest line; 0 shows the newest.
    int offset = 0;
    bool open = true;
    std::deque<ConsoleLine> scrollback;
    TextRows rows;
    // Matches the hundred lines SetUp pushes; change the two together.
    std::uint64_t linesAdded = 100;
    ConsoleFeatures features;
    ScrollView view;
};

TEST_F(ScrollingTest, RowsStopAtTheOldestLineAndADragOnlyAtTheCap) {
    Scrolling scrolling(view);
    // The limit is asked for rather than written out, and must be above zero, or the clamping
    // checks below would pass without any scrolling.
    const long long oldest = scrolling.oldestOffset();
    ASSERT_GT(oldest, 0);
    // A thousand rows is far beyond the hundred lines held, so the move is cut off at the oldest.
    scrolling.older(1000);
    EXPECT_EQ(offset, oldest);
    scrolling.up(40); // a drag has no limit but the cap
    EXPECT_EQ(offset, oldest + 40);
    scrolling.wheelUp(); // a row's step back keeps where the drag went
    EXPECT_EQ(offset, oldest + 40);
    // The offset is already above zero here, so adding INT_MAX would overflow an int; the result
    // has to be the cap instead.
    scrolling.up(INT_MAX);
    EXPECT_EQ(offset, int{Layout::kMaxPixels}); // a copy: the constant has no storage
    scrolling.newest();
    EXPECT_EQ(offset, 0);
    // A row is 17 pixels high in this layout, so a page up moves page * 17. The wheel steps three
    // rows, 51 pixels, hence (page - 3) * 17 afterwards.
    const int page = view.layout().pageRows(0.75f);
    scrolling.pageUp();
    EXPECT_EQ(offset, page * 17);
    scrolling.wheelDown();
    EXPECT_EQ(offset, (page - 3) * 17);
    scrolling.down(INT_MAX);
    EXPECT_EQ(offset, 0);
    // Both calls below would raise the offset if the console were open, so a 0 shows that they
    // were refused.
    open = false; // closed, nothing moves
    scrolling.oldest();
    scrolling.up(40);
    EXPECT_EQ(offset, 0);
}

TEST_F(ScrollingTest, WithWrappedRowsADragStopsAtTheOldestLineToo) {
    // With this feature on, the same huge drag ends at the oldest line, where the test above lets
    // it run on to the pixel cap.
    features.wrappedRows = true;
    Scrolling scrolling(view);
    const long long oldest = scrolling.oldestOffset();
    ASSERT_GT(oldest, 0);
    scrolling.up(INT_MAX);
    EXPECT_EQ(offset, oldest);
    scrolling.oldest();
    EXPECT_EQ(offset, oldest);
}

class TerminalEvents : public TempDirTest {
protected:
    // The base fixture is set up first and torn down last, so it surrounds the console's whole
    // life. The new console is reached through gConsole, which its constructor sets, and TearDown
    // deletes it there. The listener captures the fixture, which outlives the console.
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->setEndOfInput([this] { ++ends; });
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    int ends = 0;
};

TEST_F(TerminalEvents, BytesTypeAsTheyComeAndCtrlDEndsOnlyAnEmptyLine) {
    Console& c = *gConsole;
    // The line is still empty, so Ctrl-D reaches the listener.
    c.keyEvent(ConsoleKey('d'), KEYMOD_CTRL);
    EXPECT_EQ(ends, 1);
    // A key's text is dropped, but bytes from a terminal never are.
    c.keyEvent(ConsoleKey('a'), KEYMOD_CTRL);
    // The leading "a" must survive although Ctrl-A came just before it. The bytes 0x7F and 0x01
    // add nothing and erase nothing, leaving "abc". The literal is split because "c" would
    // otherwise be read as another hex digit of \x01.
    EXPECT_TRUE(c.textEvent(std::string("ab\x7F\x01"
                                        "c")));
    EXPECT_EQ(c.commandLine, "abc");
    c.keyEvent(ConsoleKey::Home, 0);
    c.keyEvent(ConsoleKey('d'), KEYMOD_CTRL); // deletes the "a" under the cursor
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(c.commandLine, "bc");
    c.setEndOfInput(nullptr);
    // The test empties the line directly, so it must also put the cursor back to the end, which
    // Home had moved away from.
    c.commandLine.clear();
    c.cursorFromEnd = 0;
    // The key still counts as taken by the console, though nothing is there to be told.
    EXPECT_TRUE(c.keyEvent(ConsoleKey('d'), KEYMOD_CTRL)); // no end without a listener
    EXPECT_EQ(ends, 1);
}

TEST_F(TerminalEvents, Utf8BytesGatherAcrossCalls) {
    Console& c = *gConsole;
    c.enableExtendedMode();
    // The gathering below depends on UTF-8 text being on, so the test stops here if it is not.
    ASSERT_TRUE(c.features().utf8Text);
    // E6 97 A5 is one three-byte character. Its first two bytes are held back, leaving the line
    // empty, until A5 completes it in the next call.
    c.textEvent(std::string("\xE6\x97"));
    EXPECT_EQ(c.commandLine, "");
    c.textEvent(std::string("\xA5x"));
    EXPECT_EQ(c.commandLine, "\xE6\x97\xA5x");
    c.textEvent(std::string("\xE6"));
    // The lone E6 can no longer be completed once a key intervenes, so it enters the line as the
    // replacement character EF BF BD.
    c.keyEvent(ConsoleKey::Left, 0); // a key ends the incomplete character
    EXPECT_EQ(c.commandLine, "\xE6\x97\xA5x\xEF\xBF\xBD");
}

} // namespace
} // namespace test
} // namespace vorlik
