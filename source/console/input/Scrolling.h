// The scroll offset's rules, once for every way in: a drag moves it by
// pixels, Page Up and Down and the wheel by rows, Ctrl-Home and Ctrl-End to
// the ends. Older text stops at the oldest line where the rows are counted
// (wrapped rows), and always for rows; a drag with no wrapped rows has only
// the pixel cap. Nothing moves while the console is closed. Internal to the
// library.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include "layout/Layout.h"
#include "layout/TextRows.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace vorlik {

// What scrolling reads and moves. The pointers are the console's own fields
// and parts, which outlive the scrolling; the functions give the geometry as
// it stands at the call.
struct ScrollView {
    int* offset = nullptr;      // pixels scrolled back; 0 shows the newest
    const bool* open = nullptr; // nothing scrolls while closed
    const std::deque<ConsoleLine>* scrollback = nullptr;
    TextRows* rows = nullptr;                  // the wrapped rows' counts
    const std::uint64_t* linesAdded = nullptr; // names the lines for the rows
    const ConsoleFeatures* features = nullptr; // wrappedRows
    std::function<Layout()> layout;            // the rows' geometry
    std::function<float()> overlay;            // "console.overlay"
};

class Scrolling {
public:
    static const int kWheelRows = 3; // rows a wheel notch scrolls

    explicit Scrolling(ScrollView view) : view(std::move(view)) {}

    void up(int pixels);        // older text into view, by pixels
    void down(int pixels);      // newer text, down to 0
    void older(long long rows); // older text by rows, up to the oldest line
    void pageUp();              // a band's rows less one
    void pageDown();
    void wheelUp(); // kWheelRows
    void wheelDown();
    void oldest();            // the oldest line on top
    void newest();            // back to 0
    long long oldestOffset(); // the offset that shows the oldest line on top

private:
    bool open() const { return *view.open; }
    ScrollView view;
};

} // namespace vorlik
