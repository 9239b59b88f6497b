// Which scrollback lines the console shows: the lowest severity shown and a
// text a shown line must hold, as "console.filter_severity" and "console.filter"
// set them. For the display only: the scrollback and the log keep every line.
// Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include <string>
#include <vector>

namespace vorlik {

// 0 an ordinary line, 1 a LINE_WARNING line, 2 a LINE_ERROR line (error wins).
int lineSeverity(int flags);

struct LineFilter {
    int minSeverity = 0;       // 0 every line, 1 warnings and errors, 2 errors only
    std::string text;          // a shown line holds it, ASCII case ignored; "" any line
    bool byChannel = false;    // only the lines of `channels` show
    std::vector<int> channels; // their numbers (a name nothing was printed on has none)

    bool active() const { return minSeverity > 0 || !text.empty() || byChannel; }
    // Echoed commands always pass: they are what the user typed. The text is
    // looked for in what the line shows, its colour escapes taken out.
    bool shows(const ConsoleLine& line) const;
};

} // namespace vorlik
