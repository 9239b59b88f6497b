// The key test's X11 host: the console on the X11 backend, and the host's
// own handling of what the console leaves it, recording each key (and the
// text of a press, as XLookupString gives it). F1 ends the program. A bare
// window, no context: the console draws nothing.
#include "KeyRecord.h"

#include <vorlik/X11Backend.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

const char* keyName(KeySym sym) {
    switch (sym) {
    case XK_Escape:
        return "Escape";
    case XK_Up:
        return "Up";
    case XK_Down:
        return "Down";
    case XK_F1:
        return "F1";
    case XK_Control_L:
        return "Control_L";
    case XK_Shift_L:
        return "Shift_L";
    case XK_Alt_L:
        return "Alt_L";
    case XK_Super_L:
        return "Super_L";
    default:
        return keytest::characterName(static_cast<int>(sym));
    }
}

// False once the program should end.
bool hostEvent(XEvent& e) {
    if (e.type != KeyPress && e.type != KeyRelease)
        return true;
    const KeySym sym = XLookupKeysym(&e.xkey, 0);
    keytest::record(e.type == KeyPress ? "press" : "release", keyName(sym));
    char text[8] = {};
    KeySym typed = NoSymbol;
    if (e.type == KeyPress && XLookupString(&e.xkey, text, sizeof text - 1, &typed, nullptr) == 1 &&
        text[0] > 32 && text[0] < 127 && !(e.xkey.state & ControlMask))
        keytest::recordText(static_cast<unsigned char>(text[0]));
    return !(e.type == KeyPress && sym == XK_F1);
}

} // namespace

int main(int argc, char** argv) {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return 1;
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 320, 240, 0, 0, 0);
    XSelectInput(x, window, KeyPressMask | KeyReleaseMask);
    XStoreName(x, window, "Vorlik Keys X11");
    XMapWindow(x, window);
    new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::gConsole->enableExtendedMode();
    keytest::bindKeysIfAsked(argc, argv);
    vorlik::x11::attach(x, window);
    for (bool running = true; running;) {
        XEvent e;
        XNextEvent(x, &e);
        running = vorlik::x11::processEvent(e) || hostEvent(e);
    }
    vorlik::x11::detach();
    delete vorlik::gConsole;
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    return 0;
}
