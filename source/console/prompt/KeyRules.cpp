// The console's rules for a key press, in the order they are tested.
#include "prompt/KeyRules.h"

#include "prompt/LineEditor.h"

namespace vorlik {

namespace {

bool typesCharacter(ConsoleKey key) {
    const int code = static_cast<int>(key);
    return code >= 32 && code <= 126;
}

KeyDecision decided(ConsoleKey key, KeyAction action, char character = 0) {
    KeyDecision d;
    d.action = action;
    d.character = character;
    d.dropText = action != KeyAction::Typed &&
                 (key == ConsoleKey::Toggle || key == ConsoleKey::Enter || key == ConsoleKey::Tab ||
                  key == ConsoleKey::Backspace || typesCharacter(key));
    return d;
}

// The clipboard keys of every desktop: Ctrl-V and Shift-Insert paste,
// Ctrl-Shift-C and Ctrl-Insert copy (Ctrl-C alone is left to the host).
KeyAction clipboardAction(ConsoleKey key, int mods) {
    if ((key == ConsoleKey('v') && mods == KEYMOD_CTRL) ||
        (key == ConsoleKey::Insert && mods == KEYMOD_SHIFT))
        return KeyAction::Paste;
    // A backend passes letters in lower case: its capital C is no key.
    if (key != ConsoleKey('C') && copiesSelection(key, mods))
        return KeyAction::Copy;
    return KeyAction::Leave;
}

} // namespace

bool copiesSelection(ConsoleKey key, int modifiers) {
    const bool letter = key == ConsoleKey('c') || key == ConsoleKey('C');
    return (key == ConsoleKey::Insert && modifiers == KEYMOD_CTRL) ||
           (letter && modifiers == (KEYMOD_CTRL | KEYMOD_SHIFT));
}

KeyDecision decideKey(ConsoleKey key, int modifiers, KeyState state) {
    const int mods = modifiers & (KEYMOD_SHIFT | KEYMOD_CTRL | KEYMOD_ALT);
    const bool chord = mods & (KEYMOD_CTRL | KEYMOD_ALT);
    switch (key) {
    case ConsoleKey::Escape:
    case ConsoleKey::Other:
        return {};
    case ConsoleKey::Toggle:
        // Opening on a press only: a held key would flicker the console.
        return decided(key, modifiers & KEYMOD_REPEAT ? KeyAction::Ignore : KeyAction::Toggle);
    case ConsoleKey::Up:
        return decided(key, KeyAction::HistoryBack);
    case ConsoleKey::Down:
        return decided(key, KeyAction::HistoryForward);
    default:
        break;
    }
    if (!state.open)
        return {};
    if (state.inputCanEnd && key == ConsoleKey('d') && mods == KEYMOD_CTRL)
        return decided(key, KeyAction::EndOfInput);
    const KeyAction clip = clipboardAction(key, mods);
    if (clip != KeyAction::Leave)
        return decided(key, clip);
    if (!chord &&
        (key == ConsoleKey::Enter || key == ConsoleKey::Tab || key == ConsoleKey::Backspace))
        return decided(key, KeyAction::Character, static_cast<char>(key));
    if (!chord && typesCharacter(key))
        return decided(key, KeyAction::Typed);
    if (keyMeaning(key, mods).command == KeyCommand::None)
        return {};
    return decided(key, KeyAction::Edit);
}

} // namespace vorlik
