// The one thing the test asks of X directly: a close request as a window
// manager's close button sends it. Kept apart, since Xlib's macros (None, Bool,
// Status) clash with ordinary C++ names.
#pragma once

#include <string>

namespace vorlik {
namespace test {

// Sends WM_DELETE_WINDOW to the window; false when the display cannot be opened.
bool requestWindowClose(const std::string& display, unsigned long window);

} // namespace test
} // namespace vorlik
