// The console's rules for a key event: whose it is, then what it means.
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
// Ctrl-Shift-C and Ctrl-Insert copy (Ctrl-C alone copies nothing: a
// terminal's user presses it to stop a program).
KeyAction clipboardAction(ConsoleKey key, int mods) {
    if ((key == ConsoleKey('v') && mods == KEYMOD_CTRL) ||
        (key == ConsoleKey::Insert && mods == KEYMOD_SHIFT))
        return KeyAction::Paste;
    // A backend passes letters in lower case: its capital C is no key.
    if (key != ConsoleKey('C') && copiesSelection(key, mods))
        return KeyAction::Copy;
    return KeyAction::Leave;
}

bool hostKeeps(ConsoleKey key, const KeyState& state) {
    if (!state.hostKeys)
        return key == ConsoleKey::Escape;
    for (ConsoleKey kept : *state.hostKeys)
        if (kept == key)
            return true;
    return false;
}

// While the find row is open it takes the keys it knows; the pages still
// scroll, and every other key does nothing, so the hidden command line stays as it was.
KeyDecision findKey(ConsoleKey key, int mods) {
    const bool chord = mods & (KEYMOD_CTRL | KEYMOD_ALT);
    const bool shift = mods & KEYMOD_SHIFT;
    if (key == ConsoleKey::Escape)
        return decided(key, KeyAction::FindClose);
    if ((key == ConsoleKey::Enter && !chord) || key == ConsoleKey::F3 ||
        (key == ConsoleKey('f') && (mods & KEYMOD_CTRL)))
        return decided(key, shift ? KeyAction::FindPrevious : KeyAction::FindNext);
    if (key == ConsoleKey::Backspace && !chord)
        return decided(key, KeyAction::FindErase);
    if (!chord && typesCharacter(key))
        return decided(key, KeyAction::Typed);
    if (key == ConsoleKey::PageUp || key == ConsoleKey::PageDown)
        return decided(key, KeyAction::Edit);
    return decided(key, KeyAction::Ignore);
}

// What the console does with a press it owns while open.
KeyDecision openKey(ConsoleKey key, int mods, const KeyState& state) {
    const bool chord = mods & (KEYMOD_CTRL | KEYMOD_ALT);
    if (state.finding)
        return findKey(key, mods);
    if (state.canFind && key == ConsoleKey('f') && mods == KEYMOD_CTRL)
        return decided(key, KeyAction::FindOpen);
    switch (key) {
    case ConsoleKey::Up:
        return decided(key, KeyAction::HistoryBack);
    case ConsoleKey::Down:
        return decided(key, KeyAction::HistoryForward);
    default:
        break;
    }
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
    // Taken all the same, so that no binding of the host's fires while typing;
    // a chord's text (Ctrl-Q's q) is dropped with it.
    if (keyMeaning(key, mods).command == KeyCommand::None)
        return decided(key, KeyAction::Ignore);
    return decided(key, KeyAction::Edit);
}

} // namespace

const KeyOwnerRule kKeyOwners[4] = {
    {KeyKind::Release, KeyOwner::Host, KeyOwner::Host},
    {KeyKind::Toggle, KeyOwner::Console, KeyOwner::Console},
    {KeyKind::HostKept, KeyOwner::Host, KeyOwner::Host},
    {KeyKind::Press, KeyOwner::Host, KeyOwner::Console},
};

KeyKind keyKind(ConsoleKey key, int modifiers, const KeyState& state) {
    if (modifiers & KEYMOD_RELEASE)
        return KeyKind::Release;
    if (key == ConsoleKey::Toggle)
        return KeyKind::Toggle;
    if (hostKeeps(key, state) && !(state.finding && key == ConsoleKey::Escape))
        return KeyKind::HostKept;
    return KeyKind::Press;
}

KeyOwner keyOwner(ConsoleKey key, int modifiers, const KeyState& state) {
    const KeyKind kind = keyKind(key, modifiers, state);
    for (const KeyOwnerRule& rule : kKeyOwners)
        if (rule.kind == kind)
            return state.open ? rule.open : rule.closed;
    return KeyOwner::Host;
}

bool copiesSelection(ConsoleKey key, int modifiers) {
    const bool letter = key == ConsoleKey('c') || key == ConsoleKey('C');
    return (key == ConsoleKey::Insert && modifiers == KEYMOD_CTRL) ||
           (letter && modifiers == (KEYMOD_CTRL | KEYMOD_SHIFT));
}

KeyDecision decideKey(ConsoleKey key, int modifiers, KeyState state) {
    if (keyOwner(key, modifiers, state) == KeyOwner::Host)
        return {};
    if (key == ConsoleKey::Toggle) // opening on a press only: a held key would flicker the console
        return decided(key, modifiers & KEYMOD_REPEAT ? KeyAction::Ignore : KeyAction::Toggle);
    return openKey(key, modifiers & (KEYMOD_SHIFT | KEYMOD_CTRL | KEYMOD_ALT), state);
}

} // namespace vorlik
