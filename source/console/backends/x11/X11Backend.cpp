// The X11 backend: Xlib's keys, buttons and motion as the console's events,
// the CLIPBOARD selection, and the scale from Xft.dpi. The console decides
// what a key means; this file only translates, and answers the selection.
#include <vorlik/Console.h>
#include <vorlik/X11Backend.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <array>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vorlik {
namespace x11 {

namespace {

// How long a paste waits for the selection's owner, and the most it takes.
const int kPasteWaitMs = 500;
const long kPasteMaxBytes = 1 << 20;

struct Atoms {
    Atom clipboard, utf8, targets, text, property;
};

// The window attached, and what the console last copied.
struct Attached {
    Display* display = nullptr;
    Window window = 0;
    Atoms atoms{};
    unsigned int toggle = 49;
    std::string copied; // what the console owns the CLIPBOARD selection with
    bool owns = false;
    Time lastTime = CurrentTime; // of the last event with a time: selections want one
    std::bitset<256> down;       // keys held, to tell a repeat from a press
    std::array<const char*, 256> positions{}; // each keycode's place as binds name it
} gAttached;

Atoms internAtoms(Display* d) {
    Atoms a;
    a.clipboard = XInternAtom(d, "CLIPBOARD", False);
    a.utf8 = XInternAtom(d, "UTF8_STRING", False);
    a.targets = XInternAtom(d, "TARGETS", False);
    a.text = XInternAtom(d, "TEXT", False);
    a.property = XInternAtom(d, "VORLIK_SELECTION", False);
    return a;
}

// The screen's scale from the resources toolkits read: Xft.dpi over 96.
float displayScale(Display* d) {
    const char* resources = XResourceManagerString(d);
    const char* dpi = resources ? std::strstr(resources, "Xft.dpi:") : nullptr;
    if (!dpi)
        return 1.0f;
    const double value = std::strtod(dpi + 8, nullptr);
    return value >= 48.0 && value <= 960.0 ? static_cast<float>(value / 96.0) : 1.0f;
}

// ---- the clipboard --------------------------------------------------------

// Latin-1 bytes (a STRING) as UTF-8.
std::string latin1ToUtf8(const unsigned char* bytes, unsigned long n) {
    std::string out;
    for (unsigned long i = 0; i < n; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Waits, at most kPasteWaitMs, for the owner's answer to our request. Other
// events stay queued for the host's loop.
bool waitForSelection(Display* d, Window w, XEvent* answer) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPasteWaitMs);
    for (;;) {
        if (XCheckTypedWindowEvent(d, w, SelectionNotify, answer))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
        XEventsQueued(d, QueuedAfterReading);
    }
}

// The text the owner put in our property: UTF-8 or Latin-1, bounded; an
// incremental transfer (INCR, for very large texts) or another type is none.
std::string takeProperty(Display* d, Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, kPasteMaxBytes / 4, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success)
        return "";
    std::string text;
    if (data && format == 8) {
        if (type == gAttached.atoms.utf8)
            text.assign(reinterpret_cast<char*>(data), count);
        else if (type == XA_STRING)
            text = latin1ToUtf8(data, count);
    }
    if (data)
        XFree(data);
    return text;
}

std::string readSelection(Atom selection) {
    Display* d = gAttached.display;
    const Window w = gAttached.window;
    if (XGetSelectionOwner(d, selection) == None)
        return "";
    XConvertSelection(d, selection, gAttached.atoms.utf8, gAttached.atoms.property, w,
                      gAttached.lastTime);
    XFlush(d);
    XEvent answer;
    if (!waitForSelection(d, w, &answer) || answer.xselection.property == None)
        return "";
    return takeProperty(d, w, answer.xselection.property);
}

std::string clipboardText() {
    if (!gAttached.display)
        return "";
    if (gAttached.owns)
        return gAttached.copied; // our own copy: no round trip through the server
    const Atom clipboard = gAttached.atoms.clipboard;
    return readSelection(XGetSelectionOwner(gAttached.display, clipboard) != None ? clipboard
                                                                                  : XA_PRIMARY);
}

void copyText(const std::string& text) {
    if (!gAttached.display)
        return;
    gAttached.copied = text;
    XSetSelectionOwner(gAttached.display, gAttached.atoms.clipboard, gAttached.window,
                       gAttached.lastTime);
    gAttached.owns =
        XGetSelectionOwner(gAttached.display, gAttached.atoms.clipboard) == gAttached.window;
    XFlush(gAttached.display);
}

// Errors from requests to another program's window (it may be gone, or
// name a window that never was) are that program's fault: Xlib's default
// handler would end ours. Held only around those requests, with the
// errors of earlier requests delivered to the host's handler first.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* d) : display(d) {
        XSync(display, False);
        previous = XSetErrorHandler(ignoreError);
    }
    ~ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* display;
    XErrorHandler previous;
};

// The most bytes one property change may carry: a larger copy is refused
// (it would need the incremental transfer) rather than break the connection.
std::size_t largestProperty(Display* d) {
    const long words =
        XExtendedMaxRequestSize(d) > 0 ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
    return static_cast<std::size_t>(words) * 4 - 1024;
}

// Another program asks for what we copied: the text as UTF-8 or Latin-1,
// or the list of targets; anything else, or a request we no longer own, is
// refused (property None), as the selection rules want.
void answerRequest(const XSelectionRequestEvent& r) {
    Display* d = gAttached.display;
    const Atoms& a = gAttached.atoms;
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property != None ? r.property : r.target; // obsolete clients
    const std::string& text = gAttached.copied;
    ErrorTrap trap(d);
    if (gAttached.owns && r.selection == a.clipboard && r.requestor != None) {
        if (r.target == a.targets) {
            const Atom offered[] = {a.targets, a.utf8, XA_STRING, a.text};
            XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
            reply.property = property;
        } else if ((r.target == a.utf8 || r.target == a.text || r.target == XA_STRING) &&
                   text.size() <= largestProperty(d)) {
            const Atom type = r.target == XA_STRING ? XA_STRING : a.utf8;
            XChangeProperty(d, r.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            reply.property = property;
        }
    }
    XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

// ---- keys and the pointer -------------------------------------------------

ConsoleKey namedKey(KeySym sym) {
    static const struct {
        KeySym from;
        ConsoleKey to;
    } kKeys[] = {
        {XK_Escape, ConsoleKey::Escape},
        {XK_Return, ConsoleKey::Enter},
        {XK_KP_Enter, ConsoleKey::Enter},
        {XK_Tab, ConsoleKey::Tab},
        {XK_ISO_Left_Tab, ConsoleKey::Tab},
        {XK_BackSpace, ConsoleKey::Backspace},
        {XK_Left, ConsoleKey::Left},
        {XK_Right, ConsoleKey::Right},
        {XK_Up, ConsoleKey::Up},
        {XK_Down, ConsoleKey::Down},
        {XK_Home, ConsoleKey::Home},
        {XK_End, ConsoleKey::End},
        {XK_Prior, ConsoleKey::PageUp},
        {XK_Next, ConsoleKey::PageDown},
        {XK_Insert, ConsoleKey::Insert},
        {XK_Delete, ConsoleKey::Delete},
        {XK_F3, ConsoleKey::F3},
        {XK_KP_Left, ConsoleKey::Left},
        {XK_KP_Right, ConsoleKey::Right},
        {XK_KP_Up, ConsoleKey::Up},
        {XK_KP_Down, ConsoleKey::Down},
        {XK_KP_Home, ConsoleKey::Home},
        {XK_KP_End, ConsoleKey::End},
        {XK_KP_Prior, ConsoleKey::PageUp},
        {XK_KP_Next, ConsoleKey::PageDown},
        {XK_KP_Insert, ConsoleKey::Insert},
        {XK_KP_Delete, ConsoleKey::Delete},
        {XK_Shift_L, ConsoleKey::Modifier},
        {XK_Shift_R, ConsoleKey::Modifier},
        {XK_Control_L, ConsoleKey::Modifier},
        {XK_Control_R, ConsoleKey::Modifier},
        {XK_Alt_L, ConsoleKey::Modifier},
        {XK_Alt_R, ConsoleKey::Modifier},
        {XK_Meta_L, ConsoleKey::Modifier},
        {XK_Meta_R, ConsoleKey::Modifier},
        {XK_Super_L, ConsoleKey::Modifier},
        {XK_Super_R, ConsoleKey::Modifier},
        {XK_ISO_Level3_Shift, ConsoleKey::Modifier},
    };
    for (const auto& k : kKeys)
        if (k.from == sym)
            return k.to;
    return ConsoleKey::Other;
}

bool live(Window w) {
    return gAttached.display && gConsole && w == gAttached.window;
}

// The key's state as it arrives: a press of a key still down is a repeat
// (the server's detectable auto-repeat); without it the server sends a
// release and a press at the same moment, and that release is no release.
int keyPhase(XKeyEvent& e) {
    const unsigned int code = e.keycode & 0xFF;
    if (e.type == KeyPress) {
        const bool repeat = gAttached.down[code];
        gAttached.down[code] = true;
        return repeat ? KEYMOD_REPEAT : 0;
    }
    if (XEventsQueued(e.display, QueuedAfterReading)) {
        XEvent next;
        XPeekEvent(e.display, &next);
        if (next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time)
            return KEYMOD_RELEASE | KEYMOD_REPEAT; // the pair of an auto-repeat
    }
    gAttached.down[code] = false;
    return KEYMOD_RELEASE;
}

bool key(XKeyEvent& e) {
    const int phase = keyPhase(e);
    if ((phase & KEYMOD_RELEASE) && (phase & KEYMOD_REPEAT))
        return true; // neither the console's nor the host's: the key is still held
    const ConsoleKey k = consoleKey(e.display, XLookupKeysym(&e, 0), e.keycode);
    bool taken = gConsole->keyEvent(k, consoleModifiers(e.state) | phase,
                                    gAttached.positions[e.keycode & 0xFF]);
    if (phase & KEYMOD_RELEASE)
        return taken;
    // The text after the key, as every window system sends them.
    char bytes[8];
    KeySym typed = NoSymbol;
    XLookupString(&e, bytes, sizeof bytes, &typed, nullptr);
    const char32_t c = keysymCharacter(typed);
    if (c >= 32 && c != 127 && !(e.state & ControlMask) && gConsole)
        taken = gConsole->textEvent(static_cast<unsigned int>(c)) || taken;
    return taken;
}

// Xlib's buttons 1, 2 and 3 as the console's 0 (left), 2 (middle) and 1
// (right); 4 and 5 are the wheel's notches.
bool button(const XButtonEvent& e) {
    if (e.button == Button4 || e.button == Button5)
        return e.type == ButtonPress && gConsole->wheelEvent(e.button == Button4 ? 1.0 : -1.0);
    // The side buttons, 8 and 9, are mouse4 and mouse5 of binds.
    const int b = e.button == Button1   ? 0
                  : e.button == Button3 ? 1
                  : e.button >= 8       ? static_cast<int>(e.button) - 5
                                        : static_cast<int>(e.button);
    return gConsole->pointerButton(b, e.type == ButtonPress, e.x, e.y, consoleModifiers(e.state));
}

// The time of an event that has one: the selection requests name it.
void noteTime(const XEvent& e) {
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
        gAttached.lastTime = e.xkey.time;
        break;
    case ButtonPress:
    case ButtonRelease:
        gAttached.lastTime = e.xbutton.time;
        break;
    default:
        break;
    }
}

} // namespace

namespace {

// XKB's names of the places on a keyboard, as binds name them (their US keys).
const struct {
    const char* xkb;
    const char* name;
} kPlaces[] = {
    {"AE01", "1"}, {"AE02", "2"}, {"AE03", "3"}, {"AE04", "4"}, {"AE05", "5"},
    {"AE06", "6"}, {"AE07", "7"}, {"AE08", "8"}, {"AE09", "9"}, {"AE10", "0"},
    {"AE11", "minus"}, {"AE12", "equals"}, {"AD01", "q"}, {"AD02", "w"}, {"AD03", "e"},
    {"AD04", "r"}, {"AD05", "t"}, {"AD06", "y"}, {"AD07", "u"}, {"AD08", "i"},
    {"AD09", "o"}, {"AD10", "p"}, {"AD11", "leftbracket"}, {"AD12", "rightbracket"},
    {"AC01", "a"}, {"AC02", "s"}, {"AC03", "d"}, {"AC04", "f"}, {"AC05", "g"},
    {"AC06", "h"}, {"AC07", "j"}, {"AC08", "k"}, {"AC09", "l"}, {"AC10", "semicolon"},
    {"AC11", "apostrophe"}, {"AB01", "z"}, {"AB02", "x"}, {"AB03", "c"}, {"AB04", "v"},
    {"AB05", "b"}, {"AB06", "n"}, {"AB07", "m"}, {"AB08", "comma"}, {"AB09", "period"},
    {"AB10", "slash"}, {"TLDE", "grave"}, {"BKSL", "backslash"}, {"SPCE", "space"},
    {"RTRN", "enter"}, {"TAB", "tab"}, {"BKSP", "backspace"}, {"ESC", "escape"},
    {"FK01", "f1"}, {"FK02", "f2"}, {"FK03", "f3"}, {"FK04", "f4"}, {"FK05", "f5"},
    {"FK06", "f6"}, {"FK07", "f7"}, {"FK08", "f8"}, {"FK09", "f9"}, {"FK10", "f10"},
    {"FK11", "f11"}, {"FK12", "f12"}, {"INS", "insert"}, {"DELE", "delete"},
    {"HOME", "home"}, {"END", "end"}, {"PGUP", "pageup"}, {"PGDN", "pagedown"},
    {"UP", "up"}, {"DOWN", "down"}, {"LEFT", "left"}, {"RGHT", "right"},
    {"CAPS", "capslock"}, {"LFSH", "shift"}, {"RTSH", "shift"}, {"LCTL", "ctrl"},
    {"RCTL", "ctrl"}, {"LALT", "alt"}, {"RALT", "alt"}, {"LWIN", "super"},
    {"RWIN", "super"}, {"MENU", "menu"}, {"KP0", "kp_0"}, {"KP1", "kp_1"},
    {"KP2", "kp_2"}, {"KP3", "kp_3"}, {"KP4", "kp_4"}, {"KP5", "kp_5"}, {"KP6", "kp_6"},
    {"KP7", "kp_7"}, {"KP8", "kp_8"}, {"KP9", "kp_9"}, {"KPDL", "kp_period"},
    {"KPDV", "kp_divide"}, {"KPMU", "kp_multiply"}, {"KPSU", "kp_minus"},
    {"KPAD", "kp_plus"}, {"KPEN", "kp_enter"}, {"KPEQ", "kp_equals"},
    {"NMLK", "numlock"}, {"PRSC", "printscreen"}, {"SCLK", "scrolllock"},
    {"PAUS", "pause"},
};

// Each keycode's place, found by its XKB name: the keycodes differ between
// servers and keyboards, the names do not.
std::array<const char*, 256> keyPlaces(Display* display) {
    std::array<const char*, 256> places{};
    XkbDescPtr desc = display ? XkbGetMap(display, 0, XkbUseCoreKbd) : nullptr;
    if (!desc)
        return places;
    if (XkbGetNames(display, XkbKeyNamesMask, desc) == Success && desc->names &&
        desc->names->keys) {
        for (int code = desc->min_key_code; code <= desc->max_key_code && code < 256; ++code)
            for (const auto& p : kPlaces)
                if (std::strncmp(desc->names->keys[code].name, p.xkb, XkbKeyNameLength) == 0) {
                    places[static_cast<std::size_t>(code)] = p.name;
                    break;
                }
    }
    XkbFreeKeyboard(desc, 0, True);
    return places;
}

} // namespace

unsigned int toggleKeycode(Display* display) {
    unsigned int found = 49;
    XkbDescPtr desc = display ? XkbGetMap(display, 0, XkbUseCoreKbd) : nullptr;
    if (!desc)
        return found;
    if (XkbGetNames(display, XkbKeyNamesMask, desc) == Success && desc->names &&
        desc->names->keys) {
        for (int code = desc->min_key_code; code <= desc->max_key_code; ++code)
            if (std::strncmp(desc->names->keys[code].name, "TLDE", XkbKeyNameLength) == 0) {
                found = static_cast<unsigned int>(code);
                break;
            }
    }
    XkbFreeKeyboard(desc, 0, True);
    return found;
}

ConsoleKey consoleKey(Display* display, unsigned long keysym, unsigned int keycode) {
    const unsigned int toggle = !display                       ? 49u
                                : gAttached.display == display ? gAttached.toggle
                                                               : toggleKeycode(display);
    if (keycode == toggle)
        return ConsoleKey::Toggle;
    const ConsoleKey named = namedKey(keysym);
    if (named != ConsoleKey::Other)
        return named;
    if (keysym >= 0x20 && keysym <= 0x7E) // Latin keysyms are their ASCII characters
        return ConsoleKey(keysym >= 'A' && keysym <= 'Z' ? keysym - 'A' + 'a' : keysym);
    return ConsoleKey::Other;
}

int consoleModifiers(unsigned int state) {
    return (state & ShiftMask ? KEYMOD_SHIFT : 0) | (state & ControlMask ? KEYMOD_CTRL : 0) |
           (state & Mod1Mask ? KEYMOD_ALT : 0);
}

char32_t keysymCharacter(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<char32_t>(keysym); // Latin-1's keysyms are its code points
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF)
        return static_cast<char32_t>(keysym - 0x01000000); // a keysym naming a Unicode character
    if (keysym == XK_KP_Space)
        return ' ';
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<char32_t>('0' + (keysym - XK_KP_0));
    return 0;
}

bool attach(Display* display, unsigned long window) {
    if (!display || !window || !gConsole || gAttached.display)
        return false;
    gAttached = Attached{};
    gAttached.display = display;
    gAttached.window = window;
    gAttached.atoms = internAtoms(display);
    gAttached.toggle = toggleKeycode(display);
    gAttached.positions = keyPlaces(display);
    gConsole->setClipboard({clipboardText, copyText});
    gConsole->setDisplayScale(displayScale(display));
    return true;
}

void detach() {
    if (!gAttached.display)
        return;
    if (gAttached.owns &&
        XGetSelectionOwner(gAttached.display, gAttached.atoms.clipboard) == gAttached.window)
        XSetSelectionOwner(gAttached.display, gAttached.atoms.clipboard, None, gAttached.lastTime);
    if (gConsole)
        gConsole->setClipboard({});
    gAttached = Attached{};
}

bool processEvent(XEvent& e) {
    if (!gAttached.display || !gConsole)
        return false;
    noteTime(e);
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
        return live(e.xkey.window) && key(e.xkey);
    case ButtonPress:
    case ButtonRelease:
        return live(e.xbutton.window) && button(e.xbutton);
    case MotionNotify:
        return live(e.xmotion.window) && gConsole->pointerMove(e.xmotion.x, e.xmotion.y);
    case MappingNotify:
        // Xlib keeps its own copy of the keyboard's mapping: without a
        // refresh, a key remapped since (a layout switch, a tool typing a
        // character no key has) reads as what it was. The host may want the
        // event too.
        XRefreshKeyboardMapping(&e.xmapping);
        if (e.xmapping.request == MappingKeyboard)
            gAttached.toggle = toggleKeycode(gAttached.display);
        return false;
    case FocusOut: // held keys send no release (the host selects FocusChangeMask)
        if (live(e.xfocus.window))
            gConsole->focusLost();
        return false;
    case SelectionRequest:
        if (e.xselectionrequest.owner != gAttached.window)
            return false;
        answerRequest(e.xselectionrequest);
        return true;
    case SelectionClear:
        if (e.xselectionclear.window != gAttached.window ||
            e.xselectionclear.selection != gAttached.atoms.clipboard)
            return false;
        gAttached.owns = false; // another program copied since
        gAttached.copied.clear();
        return true;
    default:
        return false;
    }
}

} // namespace x11
} // namespace vorlik
