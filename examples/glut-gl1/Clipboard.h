// The system clipboard's text, for the demo's Ctrl-V and Shift-Insert. One
// file per platform: X11 (the CLIPBOARD selection) and Win32 (CF_TEXT).
#pragma once

#include <string>

namespace vorlik {
namespace demo {

// The clipboard's text, or "" when there is no clipboard, no text on it, or
// its owner does not answer within a second.
std::string clipboardText();

} // namespace demo
} // namespace vorlik
