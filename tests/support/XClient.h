// What the tests ask of X directly: a close request as a window manager's
// close button sends it, and the server's resources. Kept apart, since Xlib's
// macros (None, Bool, Status) clash with ordinary C++ names.
#pragma once

#include <string>

namespace vorlik {
namespace test {

// Sends WM_DELETE_WINDOW to the window; false when the display cannot be opened.
bool requestWindowClose(const std::string& display, unsigned long window);

// Sends the window a request for the CLIPBOARD selection on behalf of a
// window that does not exist, as a broken or hostile client may; false when
// the display cannot be opened.
bool requestClipboardForNoWindow(const std::string& display, unsigned long window);

// The server's resource database (the root window's RESOURCE_MANAGER, which
// xrdb writes and toolkits read when they connect), e.g. "Xft.dpi:\t192\n",
// for as long as the object lives. It holds a connection of its own: the
// server forgets its properties when its last client leaves.
class ServerResources {
public:
    ServerResources(const std::string& display, const std::string& resources);
    ~ServerResources(); // removes the resources again
    ServerResources(const ServerResources&) = delete;
    ServerResources& operator=(const ServerResources&) = delete;
    bool ok() const { return connection != nullptr; } // false: the display could not be opened

private:
    void* connection; // the Display
};

} // namespace test
} // namespace vorlik
