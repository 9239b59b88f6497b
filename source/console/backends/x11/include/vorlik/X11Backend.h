// vorlik's X11 backend: for a host with an X window of its own (raw Xlib with
// EGL or GLX), the console wired to it in one call.
//
// It turns Xlib's key, button and motion events into the console's events
// (Console::keyEvent, textEvent, the pointer and the wheel), which decide
// what each key means; it puts the clipboard behind the CLIPBOARD selection
// (PRIMARY when no program owns CLIPBOARD) and answers other programs that
// ask for what the console copied; and it tells the console the screen's
// scale from the server's Xft.dpi.
//
// How a host uses it (after its display, its window and the console exist):
//
//     vorlik::x11::attach(display, window);
//     while (XPending(display)) {
//         XEvent e;
//         XNextEvent(display, &e);
//         if (!vorlik::x11::processEvent(e))
//             hostEvent(e);             // what the console left: Escape, releases, ...
//     }
//     vorlik::x11::detach();            // before XDestroyWindow; the console may stay
//
// The window must select KeyPressMask, KeyReleaseMask, ButtonPressMask,
// ButtonReleaseMask and PointerMotionMask (or ButtonMotionMask). The toggle
// is the key left of 1 found by its place (the keyboard's key named TLDE,
// whatever the layout prints on it); every other key by what the layout
// prints on it. Typed text comes from the key's keysym: Latin-1 and the
// keysyms that name a Unicode character (no input method).
//
// One window at a time; the console's thread, which must be the one that
// reads the display's events.
#pragma once

#include <vorlik/ConsoleTypes.h>

struct _XDisplay; // Xlib's Display
union _XEvent;    // Xlib's XEvent

namespace vorlik {
namespace x11 {

// Needs gConsole. Sets the console's clipboard and display scale. False,
// doing nothing, when there is no console or another window is attached.
bool attach(_XDisplay* display, unsigned long window);
// The console's clipboard back to none, and the selection the console owned
// given up. Safe to call when nothing is attached.
void detach();

// One event: true when the console took it, and the host should not act on it.
// Selection requests for what the console copied are answered here (true).
// Events of other windows, and every event while nothing is attached, are left.
bool processEvent(_XEvent& event);

// The translation alone, for a host that passes the events itself.
// `keysym` is the key's first level (XLookupKeysym(event, 0)): Shift does
// not change the key, only its text. `keycode` finds the toggle by its place.
ConsoleKey consoleKey(_XDisplay* display, unsigned long keysym, unsigned int keycode);
int consoleModifiers(unsigned int state); // an event's state as KEYMOD_SHIFT, _CTRL, _ALT
// The character a keysym types (XLookupString's keysym, with the
// modifiers), or 0 when it types none.
char32_t keysymCharacter(unsigned long keysym);
// The keycode of the key left of 1 on this keyboard: the one named TLDE, or
// 49 (TLDE in both the evdev and the older keycode sets) when the server names none.
unsigned int toggleKeycode(_XDisplay* display);

} // namespace x11
} // namespace vorlik
