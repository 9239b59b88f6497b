// What a key press means to the console as a whole, before the line editor
// sees it: the toggle, the history, the clipboard keys, the editing keys, the
// keys that will be typed, and the keys left to the host. Pure: the console
// carries the decision out (Console::keyEvent). Every backend sends its keys
// through this one table, so the hosts cannot drift apart.
#pragma once

#include <vorlik/ConsoleTypes.h>

namespace vorlik {

enum class KeyAction {
    Leave,          // not the console's: the host has it
    Toggle,         // open or close; what the key would type is dropped
    Ignore,         // the console's, and nothing happens (a held toggle key repeating)
    HistoryBack,    // Up, open or closed
    HistoryForward, // Down, open or closed
    Paste,          // the clipboard's text into the line
    Copy,           // the selection, or the command line, onto the clipboard
    EndOfInput,     // Ctrl-D on an empty line where input can end (a terminal)
    Typed,          // the console's, and its character comes as text: nothing to do yet
    Character,      // processKey(character): Enter, Tab and Backspace as typed
    Edit,           // processKey(key, modifiers): editing, scrolling, search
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
};

// The rule for one press (or repeat, KEYMOD_REPEAT) while the console is open
// or closed. Escape is always the host's.
KeyDecision decideKey(ConsoleKey key, int modifiers, KeyState state);

// The copy keys, Ctrl-Shift-C and Ctrl-Insert, with exactly these modifiers.
// A capital C counts too, for a host that passes the letter as Shift makes it.
bool copiesSelection(ConsoleKey key, int modifiers);

} // namespace vorlik
