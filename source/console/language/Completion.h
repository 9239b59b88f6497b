// Tab completion of names: the command line extended to the longest common
// prefix of the registered names that begin with it. Internal to the library.
#pragma once

#include "language/Language.h"

#include <string>

namespace vorlik {

class Console;

// What Tab makes of the text before the cursor, as it would of a whole line;
// the suggestions it finds become lines of the console. With the switches, a
// function's own completion of its arguments, names in any case and did-you-mean.
std::string completePrefix(Console* console, const LanguageSwitches& switches,
                           const std::string& prefix);

} // namespace vorlik
