// Keys, history and scrolling.
#include <vorlik/Console.h>

namespace vorlik {

namespace {

const int kMaxScroll = 1 << 28; // pixels

int commandCount(const std::deque<ConsoleLine>& scrollback) {
    int count = 0;
    for (const ConsoleLine& line : scrollback)
        if (line.flags & LINE_COMMAND)
            ++count;
    return count;
}

} // namespace

void Console::processKey(char key) {
    catchUp();
    switch (key) {
    case 13: // Enter
        execute();
        // execute() may have run "exit": then nothing here runs again.
        commandLine.clear();
        break;
    case 9: // Tab keeps browsing and scrolling as they are
        complete();
        return;
    case 8: // Backspace likewise
        if (!commandLine.empty())
            commandLine.pop_back();
        return;
    default:
        commandLine += (key >= 'A' && key <= 'Z') ? static_cast<char>(key - 'A' + 'a') : key;
        break;
    }
    historyIndex = 0;
    scrollOffset = 0;
}

void Console::processKey(ConsoleKey, int) {
    catchUp();
}

void Console::paste(const std::string&) {
    catchUp();
}

std::string Console::historyLine(int n) {
    if (n <= 0)
        return commandLine;
    int seen = 0;
    for (const ConsoleLine& line : scrollback)
        if ((line.flags & LINE_COMMAND) && ++seen == n)
            return line.text;
    return commandLine;
}

void Console::historyBack() {
    catchUp();
    if (historyIndex <= 0)
        savedLine = commandLine;
    // Browsing stops at the oldest command still in the scrollback, so that
    // the next Down always shows a newer one.
    if (historyIndex >= commandCount(scrollback))
        return;
    ++historyIndex;
    commandLine = historyLine(historyIndex);
}

void Console::historyForward() {
    catchUp();
    if (historyIndex <= 0)
        return;
    --historyIndex;
    commandLine = historyIndex == 0 ? savedLine : historyLine(historyIndex);
}

void Console::toggle() {
    catchUp();
    open = !open;
    sliding = true;
    slideTimer.reset();
}

void Console::scrollUp(int pixels) {
    catchUp();
    // No limit a drag could reach; the cap keeps the renderer's arithmetic in an int.
    if (open)
        scrollOffset = pixels > kMaxScroll - scrollOffset ? kMaxScroll : scrollOffset + pixels;
}

void Console::scrollDown(int pixels) {
    catchUp();
    if (!open)
        return;
    scrollOffset -= pixels;
    if (scrollOffset < 0)
        scrollOffset = 0;
}

} // namespace vorlik
