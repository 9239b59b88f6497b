/*
 * Moves the console's scroll offset, in pixels back from the newest text. Paging and the wheel
 * turn rows into pixels with the layout's row pitch and go through older() and down(), while up()
 * takes a drag's pixels directly. Moves towards older text are bounded by oldestOffset(), except a
 * drag without wrapped rows.
 */
#include "input/Scrolling.h"

#include <algorithm>

namespace vorlik {

void Scrolling::up(int pixels) {
    int& offset = *view.offset;
    if (open() && view.features->wrappedRows) { // a drag stops at the oldest line too
        const long long target =
            std::min<long long>(static_cast<long long>(offset) + pixels, oldestOffset());
        // Moves only towards older text: when the offset is already past the oldest line, the
        // smaller target is ignored and the view does not jump back.
        if (target > offset)
            offset = static_cast<int>(target);
        return;
    }
    // No limit a drag could reach; the cap keeps the layout's arithmetic in an int.
    if (open())
        offset = pixels > Layout::kMaxPixels - offset ? Layout::kMaxPixels : offset + pixels;
}

void Scrolling::down(int pixels) {
    if (!open())
        return;
    int& offset = *view.offset;
    offset -= pixels;
    if (offset < 0)
        offset = 0;
}

void Scrolling::older(long long rows) {
    if (!open())
        return;
    // Stops at the oldest line; an offset a drag took further stays.
    int& offset = *view.offset;
    const Layout layout = view.layout();
    // With an offset of 10, 3 rows and a pitch of 16 the target is 58, or the oldest offset if
    // that is smaller.
    const long long target = std::min<long long>(offset + rows * layout.rowPitch(), oldestOffset());
    if (target > offset)
        offset = static_cast<int>(target);
}

void Scrolling::pageUp() {
    older(view.layout().pageRows(view.overlay()));
}

void Scrolling::pageDown() {
    const Layout layout = view.layout();
    down(layout.pageRows(view.overlay()) * layout.rowPitch());
}

void Scrolling::wheelUp() {
    older(kWheelRows);
}

void Scrolling::wheelDown() {
    down(kWheelRows * view.layout().rowPitch());
}

void Scrolling::oldest() {
    if (open())
        *view.offset = static_cast<int>(oldestOffset());
}

void Scrolling::newest() {
    if (open())
        *view.offset = 0;
}

long long Scrolling::oldestOffset() {
    const Layout layout = view.layout();
    if (!view.features->wrappedRows)
        return layout.oldestOffset(*view.scrollback, view.overlay());
    // With no room for a character in a row there is nothing to wrap or count, so the newest text
    // is also the oldest.
    if (layout.perRow() <= 0)
        return 0;
    // The counts must be brought up to the present scrollback and geometry before total() is read.
    view.rows->sync(*view.scrollback, layout, *view.linesAdded);
    return layout.wrappedOldestOffset(view.rows->total(), view.overlay());
}

} // namespace vorlik
