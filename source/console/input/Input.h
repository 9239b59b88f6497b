// The console's input part: the scroll bounds, the wheel, the pointer with
// its selection, and what a key event leaves for the text that follows it.
// The console's events and the operations that scroll come through here,
// so each rule is written once. GL-free: the display side gives it the hit
// test (Selection::setPointAt) and nothing of the glyphs. Internal to the
// library.
#pragma once

#include "input/Pointer.h"
#include "input/Scrolling.h"
#include "input/Selection.h"
#include "input/Wheel.h"

#include <functional>
#include <vector>

namespace vorlik {

class Input {
public:
    // `view` holds the console's fields; they and the features outlive the part.
    Input(const ScrollView& view, const ConsoleFeatures* features)
        : scrolling(view), selection(view.rows, view.scrollback, view.linesAdded),
          pointer(view.open, features, &scrolling, &selection) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    Scrolling scrolling;
    Selection selection;
    Pointer pointer;
    Wheel wheel;
    // The console acted on the last key: the text a backend sends after it
    // is not typed.
    bool dropNextText = false;
    // The keys the host keeps while the console is open (Console::setHostKeys).
    std::vector<ConsoleKey> hostKeys{ConsoleKey::Escape};
    // Set by a backend whose input can end (a terminal): Ctrl-D on an empty
    // line calls it. Empty for every other host.
    std::function<void()> endOfInput;
};

} // namespace vorlik
