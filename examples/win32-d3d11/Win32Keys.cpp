// How a Win32 window's input reaches the console. Keys come as WM_KEYDOWN and
// WM_SYSKEYDOWN (Alt held) with their releases, then, from TranslateMessage,
// their text as WM_CHAR, one UTF-16 unit at a time.
#include "Win32Keys.h"

#include <vorlik/Console.h>

#include <windowsx.h>

namespace vorlik {
namespace win32 {

namespace {

// The scan code of the key left of 1 on every layout: the toggle is found by
// its place, not by what the layout prints on it.
const UINT kToggleScanCode = 0x29;

// A high surrogate waiting for the low one that completes its character.
wchar_t gPendingHigh = 0;

bool isDown(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

int heldModifiers() {
    return (isDown(VK_SHIFT) ? KEYMOD_SHIFT : 0) | (isDown(VK_CONTROL) ? KEYMOD_CTRL : 0) |
           (isDown(VK_MENU) ? KEYMOD_ALT : 0);
}

// Bit 30 of a key message says the key was already down: a repeat. Bit 29 is
// Alt, which a WM_SYSKEYDOWN sent without a real keyboard still carries.
int keyModifiers(UINT message, LPARAM lParam) {
    const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
    int mods = heldModifiers() | (lParam & (1 << 29) ? KEYMOD_ALT : 0);
    if (release)
        mods |= KEYMOD_RELEASE;
    else if (lParam & (1 << 30))
        mods |= KEYMOD_REPEAT;
    return mods;
}

// A key that types names the character its layout puts on it, lower case
// (Ctrl-W is the W of the layout); keys with no character are Other.
ConsoleKey keyOf(WPARAM virtualKey, LPARAM lParam) {
    const UINT scanCode = (lParam >> 16) & 0xff;
    const bool extended = (lParam & (1 << 24)) != 0;
    if (scanCode == kToggleScanCode && !extended)
        return ConsoleKey::Toggle;
    static const struct {
        WPARAM from;
        ConsoleKey to;
    } kKeys[] = {
        {VK_ESCAPE, ConsoleKey::Escape},
        {VK_RETURN, ConsoleKey::Enter},
        {VK_TAB, ConsoleKey::Tab},
        {VK_BACK, ConsoleKey::Backspace},
        {VK_LEFT, ConsoleKey::Left},
        {VK_RIGHT, ConsoleKey::Right},
        {VK_UP, ConsoleKey::Up},
        {VK_DOWN, ConsoleKey::Down},
        {VK_HOME, ConsoleKey::Home},
        {VK_END, ConsoleKey::End},
        {VK_PRIOR, ConsoleKey::PageUp},
        {VK_NEXT, ConsoleKey::PageDown},
        {VK_INSERT, ConsoleKey::Insert},
        {VK_DELETE, ConsoleKey::Delete},
        {VK_SPACE, ConsoleKey(' ')},
        {VK_SHIFT, ConsoleKey::Modifier},
        {VK_CONTROL, ConsoleKey::Modifier},
        {VK_MENU, ConsoleKey::Modifier},
        {VK_LWIN, ConsoleKey::Modifier},
        {VK_RWIN, ConsoleKey::Modifier},
    };
    for (const auto& k : kKeys)
        if (k.from == virtualKey)
            return k.to;
    // The high bit marks a dead key; its character is still the key's name.
    const UINT c = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR) & 0x7fffffff;
    if (c > 32 && c < 127)
        return ConsoleKey(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ConsoleKey::Other;
}

// One UTF-16 unit of WM_CHAR. Control characters are dropped: their keys
// (Enter, Tab, Backspace, Ctrl chords) already acted. A lone surrogate goes
// in as it is, and the console types it as U+FFFD.
bool text(WPARAM unit) {
    const wchar_t u = static_cast<wchar_t>(unit);
    if (u >= 0xd800 && u <= 0xdbff) {
        gPendingHigh = u;
        return true;
    }
    unsigned int codePoint = u;
    if (u >= 0xdc00 && u <= 0xdfff && gPendingHigh)
        codePoint = 0x10000 + ((gPendingHigh - 0xd800u) << 10) + (u - 0xdc00u);
    gPendingHigh = 0;
    if (codePoint < 32 || codePoint == 127)
        return gConsole->open; // nothing typed; taken while open
    return gConsole->textEvent(codePoint);
}

// Buttons as the console counts them: 0 left, 1 right, 2 middle. The window
// keeps the pointer through a drag that leaves it.
bool button(HWND window, int which, bool down, LPARAM lParam) {
    if (down)
        SetCapture(window);
    else
        ReleaseCapture();
    return gConsole->pointerButton(which, down, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                                   heldModifiers());
}

} // namespace

bool consoleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!gConsole)
        return false;
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt-F4 stays the window's, also while the console is open.
        if (wParam == VK_F4 && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP))
            return false;
        return gConsole->keyEvent(keyOf(wParam, lParam), keyModifiers(message, lParam));
    case WM_CHAR:
    case WM_SYSCHAR:
        return text(wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return button(window, 0, message == WM_LBUTTONDOWN, lParam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return button(window, 1, message == WM_RBUTTONDOWN, lParam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return button(window, 2, message == WM_MBUTTONDOWN, lParam);
    case WM_MOUSEMOVE:
        return gConsole->pointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEWHEEL: // away from the user: older text
        return gConsole->wheelEvent(GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA));
    default:
        return false;
    }
}

} // namespace win32
} // namespace vorlik
