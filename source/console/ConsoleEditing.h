// The console's editing state beyond its public fields: the line editor with
// its kill buffer, the history kept across runs, the reverse search. Reached
// only from the console's own operations (LineEditing.cpp).
#pragma once

#include <vorlik/Console.h>

#include "CommandHistory.h"
#include "LineEditor.h"
#include "ReverseSearch.h"

#include <cstdint>

namespace vorlik {

struct Console::Editing {
    LineEditor editor;
    CommandHistory history; // filled in extended mode only
    ReverseSearch search;
    std::uint64_t echoes = 0; // command echoes ever added to the scrollback
    bool pasting = false;     // a paste saves the history once, at its end

    void loadHistory();
    void saveHistory(const Console& c) const; // extended mode only

    // The lines Up walks: the scrollback's commands newest first, then (in
    // extended mode) the history's entries older than those, newest first.
    int walkLength(const Console& c) const;
    std::string walkLine(Console& c, int n) const; // n from 1; commandLine past the end
    ReverseSearch::Entries walkEntries(const Console& c) const;

    void enter(Console& c); // Enter: the history entry, then execute
    void edit(Console& c, LineEdit e);
    void insertTyped(Console& c, const std::string& text);
    bool searchKey(Console& c, const KeyMeaning& meaning); // true: the search took the key
    bool searchCharacter(Console& c, char key);            // likewise
    void acceptSearch(Console& c);
    void cancelSearch(Console& c);

    // Scrolling by rows of text, as the renderer spaces them.
    static int rowPitch(const Console& c);
    static int pageRows(const Console& c);     // the rows the band shows, less one
    static int oldestOffset(const Console& c); // the offset that shows the oldest line at the top
    static void scrollOlder(Console& c, long long rows);
};

} // namespace vorlik
