// The window's messages as the console's events: keys by their virtual key
// and scan code, UTF-16 text as code points, the pointer and the wheel. The
// console decides what a key means; this only translates (a Win32 backend
// can take it over as it stands).
#pragma once

#include <windows.h>

namespace vorlik {
namespace win32 {

// Passes one message of the window to the console. True when the console
// took it: the window procedure then returns 0 for it; otherwise it goes on
// to the host's own handling (Escape, Alt-F4, the default procedure).
bool consoleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32
} // namespace vorlik
