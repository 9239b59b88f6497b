// Tab on the arguments of a function that completes its own (extended mode).
// Internal to the library.
#pragma once

#include <string>

namespace vorlik {

class Console;

// Tab on a line whose first word is a function that completes its arguments:
// completes the last word of `text`, listing the candidates when there are
// several. False when the line is no such call (the completion of names runs
// then). With ignoreCase the function's name, and candidates when none
// matches as typed, match in any ASCII case.
bool completeArgument(Console* console, bool ignoreCase, std::string& text);

} // namespace vorlik
