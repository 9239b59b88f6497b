/*
 * Acts as a separate X client towards a program under test. The two request functions each open a
 * connection, send one synthetic event to the given window and close again, while ServerResources
 * keeps its connection open from constructor to destructor. Each sender syncs before closing, so
 * the server has processed the event on return, though the program may not have handled it yet.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vorlik {
namespace test {

bool requestWindowClose(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

bool requestClipboardForNoWindow(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    XEvent event{};
    event.xselectionrequest.type = SelectionRequest;
    event.xselectionrequest.owner = window;
    // A window id of this connection's own range that it never made.
    event.xselectionrequest.requestor = XAllocID(x);
    event.xselectionrequest.selection = XInternAtom(x, "CLIPBOARD", False);
    event.xselectionrequest.target = XInternAtom(x, "UTF8_STRING", False);
    // The owner is asked to write its answer into this property of the requestor; as that window
    // does not exist, such a write draws a BadWindow error.
    event.xselectionrequest.property = XInternAtom(x, "VORLIK_TEST", False);
    event.xselectionrequest.time = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

ServerResources::ServerResources(const std::string& display, const std::string& resources)
    : connection(XOpenDisplay(display.c_str())) {
    if (Display* x = static_cast<Display*>(connection)) {
        XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "RESOURCE_MANAGER", False),
                        XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()),
                        static_cast<int>(resources.size()));
        // Puts the property in place before the constructor returns, so a program started
        // afterwards finds it.
        XSync(x, False);
    }
}

ServerResources::~ServerResources() {
    if (Display* x = static_cast<Display*>(connection)) {
        XDeleteProperty(x, DefaultRootWindow(x), XInternAtom(x, "RESOURCE_MANAGER", False));
        // Closing also flushes the queued deletion, so no sync is needed here.
        XCloseDisplay(x);
    }
}

} // namespace test
} // namespace vorlik
