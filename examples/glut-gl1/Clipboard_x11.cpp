// The CLIPBOARD selection through Xlib, on a connection and a window of our
// own: GLUT gives no access to its display, and a window of our own keeps the
// request apart from GLUT's event loop. Large texts arrive in pieces (INCR).
#include "Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>

namespace vorlik {
namespace demo {

namespace {

using Clock = std::chrono::steady_clock;
const auto kWait = std::chrono::seconds(1); // the whole transfer, however large

// The next event of `type` for the window, or false once the deadline passes.
bool nextEvent(Display* x, Window w, int type, Clock::time_point deadline, XEvent* event) {
    for (;;) {
        while (XPending(x) > 0) {
            XNextEvent(x, event);
            if (event->type == type && event->xany.window == w)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

// Reads and deletes the property; its type goes to *type.
std::string takeProperty(Display* x, Window w, Atom property, Atom* type) {
    std::string text;
    long offset = 0;
    for (;;) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, w, property, offset, 1 << 16, False, AnyPropertyType, type,
                               &format, &count, &after, &data) != Success)
            break;
        if (data && format == 8)
            text.append(reinterpret_cast<char*>(data), count);
        if (data)
            XFree(data);
        offset += static_cast<long>(count * format / 32);
        if (after == 0 || format != 8)
            break;
    }
    XDeleteProperty(x, w, property);
    return text;
}

std::string request(Display* x, Window w, Atom target) {
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    const Atom property = XInternAtom(x, "VORLIK_CLIPBOARD", False);
    const Atom incr = XInternAtom(x, "INCR", False);
    const auto deadline = Clock::now() + kWait;
    XConvertSelection(x, clipboard, target, property, w, CurrentTime);
    XEvent event;
    if (!nextEvent(x, w, SelectionNotify, deadline, &event) || event.xselection.property == None)
        return {};
    Atom type = None;
    std::string text = takeProperty(x, w, property, &type);
    if (type != incr)
        return text;
    // INCR: the owner sends pieces, each announced by a new value of the
    // property; an empty piece ends the transfer.
    text.clear();
    while (nextEvent(x, w, PropertyNotify, deadline, &event)) {
        if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
            continue;
        std::string piece = takeProperty(x, w, property, &type);
        if (piece.empty())
            return text;
        text += piece;
    }
    return {}; // cut off: nothing rather than a part
}

} // namespace

std::string clipboardText() {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return {};
    Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(x, w, PropertyChangeMask);
    std::string text = request(x, w, XInternAtom(x, "UTF8_STRING", False));
    if (text.empty())
        text = request(x, w, XA_STRING);
    XDestroyWindow(x, w);
    XCloseDisplay(x);
    return text;
}

} // namespace demo
} // namespace vorlik
