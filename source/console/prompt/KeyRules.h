// What a key event means to the console as a whole, before the line editor
// sees it: first whose it is (the table of owners below), then, for the
// console's, the toggle, the history, the clipboard keys, the editing keys
// and the keys that will be typed. Pure: the console carries the decision out
// (Console::keyEvent). Every backend sends its keys, presses and releases,
// through these rules, so the hosts cannot drift apart.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include <vector>

namespace vorlik {

// Whose a key event is. A game or a tool embeds the console: while it is
// closed every key but the toggle stays the host's; while it is open the
// console takes every press it receives, bare modifiers too, so no host
// binding fires while the user types, except the keys the host keeps (Escape
// unless it names others). Releases are always the host's: nothing it saw go
// down stays held because the console opened in between.
enum class KeyOwner { Host, Console };

enum class KeyKind {
    Release,  // any key going up (KEYMOD_RELEASE)
    Toggle,   // the key left of 1, pressed or repeating
    HostKept, // a key the host keeps (Escape by default)
    Press,    // every other press or repeat, a modifier alone included
};

struct KeyOwnerRule {
    KeyKind kind;
    KeyOwner closed; // while the console is closed
    KeyOwner open;   // while it is open
};

// The table, in the order the kinds are tested.
extern const KeyOwnerRule kKeyOwners[4];

enum class KeyAction {
    Leave,          // not the console's: the host has it (kKeyOwners)
    Toggle,         // open or close; what the key would type is dropped
    Ignore,         // the console's, and nothing happens (a held toggle key, a key of no meaning)
    HistoryBack,    // Up
    HistoryForward, // Down
    Paste,          // the clipboard's text into the line
    Copy,           // the selection, or the command line, onto the clipboard
    EndOfInput,     // Ctrl-D on an empty line where input can end (a terminal)
    Typed,          // the console's, and its character comes as text: nothing to do yet
    Character,      // processKey(character): Enter, Tab and Backspace as typed
    Edit,           // processKey(key, modifiers): editing, scrolling, search
    // Find in the scrollback (extended mode): Ctrl-F opens the find row; while
    // it is open typed text goes to it, Enter, F3 and Ctrl-F go to the next
    // match (with Shift the previous), Backspace erases and Escape closes it.
    FindOpen,
    FindNext,
    FindPrevious,
    FindErase,
    FindClose,
};

struct KeyDecision {
    KeyAction action = KeyAction::Leave;
    char character = 0; // for KeyAction::Character
    // The console acted on a key that may also make text (the toggle, a letter
    // with Ctrl or Alt): that text, when it comes next, is dropped. Keys that
    // make none (Home, the arrows) leave the next text alone.
    bool dropText = false;
};

// Where the key lands.
struct KeyState {
    bool open = false;
    // The backend's input can end (a terminal), the line is empty and no
    // search is under way: Ctrl-D ends the input instead of deleting.
    bool inputCanEnd = false;
    // The keys the host keeps, with any modifiers; null: Escape alone.
    const std::vector<ConsoleKey>* hostKeys = nullptr;
    bool canFind = false; // Ctrl-F opens the find row
    bool finding = false; // the find row is open: Escape is the console's, to close it
};

// The kind of a key event, and who has it now.
KeyKind keyKind(ConsoleKey key, int modifiers, const KeyState& state);
KeyOwner keyOwner(ConsoleKey key, int modifiers, const KeyState& state);

// The rule for one event, a press, a repeat (KEYMOD_REPEAT) or a release
// (KEYMOD_RELEASE), while the console is open or closed: Leave for the
// host's, else what the console does with it (Ignore for a key of no meaning).
KeyDecision decideKey(ConsoleKey key, int modifiers, KeyState state);

// The copy keys, Ctrl-Shift-C and Ctrl-Insert, with exactly these modifiers.
// A capital C counts too, for a host that passes the letter as Shift makes it.
bool copiesSelection(ConsoleKey key, int modifiers);

} // namespace vorlik
