// The console's output beyond the scrollback: lines from other threads, the
// log file, the text scale and the console's own variables of extended mode.
#include "ConsoleOutput.h"

#include "PrintQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlik {

namespace {

const int kMaxFontSize = 256; // pixels: far past any screen, and glyph images stay small

std::string droppedText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " queued line dropped" : " queued lines dropped");
}

// A variable's value as an integer, whichever type a saved file gave it.
int intValue(const CVar& variable) {
    if (variable.type != CVAR_FLOAT)
        return variable.getInt();
    const float f = variable.getFloat();
    return std::isnan(f) ? 0 : static_cast<int>(std::clamp(f, -1e9f, 1e9f));
}

void setInt(CVar* variable, int value) {
    cvarSetFromText(variable, std::to_string(value));
}

} // namespace

ConsoleOutput::ConsoleOutput(Console& owner) : console(owner), thread(std::this_thread::get_id()) {}

void ConsoleOutput::bindVariables() {
    if (variablesBound)
        return;
    logVariable.emplace("console.log", 0);
    fontSizeVariable.emplace("console.font_size", console.fontSize);
    variablesBound = true;
    fontSizeSeen = console.fontSize; // a saved size differs: the next frame applies it
    if (log.isOpen())                // the host turned the log on already: the variable says so
        setInt(&*logVariable, 1);
    logSeen = log.isOpen() ? 1 : 0;
    applyLogVariable(); // a saved "console.log 1" starts the log now
}

// The dropped count first: it stands where the lines it counts would have been.
void ConsoleOutput::append(printqueue::Batch batch) {
    batching = true;
    if (batch.dropped > 0)
        console.appendLine(ConsoleLine{droppedText(batch.dropped), LINE_ERROR});
    for (printqueue::Line& line : batch.lines)
        console.appendLine(ConsoleLine{std::move(line.text), line.flags});
    batching = false;
    flushLog();
}

void ConsoleOutput::takeQueued() {
    append(printqueue::take(&console));
}

void ConsoleOutput::finish() {
    append(printqueue::detach(&console));
    log.close();
}

void ConsoleOutput::applyLogVariable() {
    if (!variablesBound)
        return;
    const int wanted = intValue(*logVariable) != 0 ? 1 : 0;
    if (wanted == logSeen)
        return;
    logSeen = wanted;
    if (wanted)
        startLog();
    else
        stopLog();
}

void ConsoleOutput::applyFontSizeVariable() {
    if (variablesBound && intValue(*fontSizeVariable) != fontSizeSeen)
        console.setFontSize(intValue(*fontSizeVariable));
}

bool ConsoleOutput::startLog() {
    std::string error;
    if (log.open(&error))
        return true;
    logFailed(error);
    return false;
}

void ConsoleOutput::stopLog() {
    log.close();
}

// An executed command is logged as the prompt showed it; other hidden lines
// are never shown, so they are not logged.
void ConsoleOutput::logLine(const ConsoleLine& line) {
    if (!log.isOpen())
        return;
    std::string error;
    bool ok;
    if (line.flags & LINE_HIDDEN) {
        if (!(line.flags & LINE_COMMAND))
            return;
        ok = log.write("] " + line.text, &error);
    } else {
        ok = log.write(line.text, &error);
    }
    if (ok && !batching)
        ok = log.flush(&error);
    if (!ok)
        logFailed(error);
}

void ConsoleOutput::flushLog() {
    std::string error;
    if (log.isOpen() && !log.flush(&error))
        logFailed(error);
}

// The log is closed now; it stays off until it is turned on again.
void ConsoleOutput::logFailed(const std::string& why) {
    if (variablesBound) {
        setInt(&*logVariable, 0);
        logSeen = 0;
    }
    console.appendLine(ConsoleLine{"Log Error: " + why + "; the log is off", LINE_ERROR});
}

//-----------------------------------------------------------------------------
// The console's operations
//-----------------------------------------------------------------------------

void Console::catchUp() {
    if (printqueue::pending() && onConsoleThread())
        output->takeQueued();
    if (extended)
        output->applyLogVariable();
}

void Console::catchUpForFrame() {
    catchUp();
    if (extended && open)
        output->applyFontSizeVariable();
}

void Console::setConsoleThread(std::thread::id thread) {
    output->thread.store(thread, std::memory_order_release);
}

bool Console::onConsoleThread() const {
    return output->thread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool Console::setLogFile(bool on) {
    if (output->variablesBound) {
        setInt(&*output->logVariable, on ? 1 : 0);
        output->logSeen = on ? 1 : 0;
    }
    if (!on) {
        output->stopLog();
        return true;
    }
    return output->startLog();
}

void Console::setFontSize(int pixels) {
    const int size = std::clamp(pixels, 1, kMaxFontSize);
    if (output->variablesBound) {
        setInt(&*output->fontSizeVariable, size);
        output->fontSizeSeen = size;
    }
    if (size == fontSize && font)
        return;
    // The new font is built before the old one goes, so it never has the old
    // one's address or list names: a renderer keyed on either sees the change.
    BitmapFont* next = new BitmapFont("Courier New", size);
    delete font;
    font = next;
    fontSize = size;
}

void consoleAddLine(const char* text, int flags) {
    std::string line = text ? text : "";
    if (Console* own = printqueue::pushToAttached(line, flags))
        own->addLine(line.c_str(), flags);
}

} // namespace vorlik
