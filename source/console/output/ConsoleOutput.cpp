// The console's output beyond the scrollback: lines from other threads, the
// log file, the console's own variables (the ownVariables switch) and the
// scrollback's bounds (the longScrollback switch).
#include "output/LineChannels.h"
#include "output/ConsoleOutput.h"

#include "output/StyledText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlik {

namespace {

// A command that turns the log on is logged from its echo: up to this many of
// its lines are kept until it ends, the newest dropped past that.
const std::size_t kHeldLines = 1000;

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

const int kScrollbackDefault = 10000;
const int kScrollbackMin = 100, kScrollbackMax = 1000000;

void setInt(CVar* variable, int value) {
    cvarSetFromText(variable, std::to_string(value));
}

} // namespace

ConsoleOutput::ConsoleOutput(const Console* k, Sink s)
    : key(k), sink(std::move(s)), thread(std::this_thread::get_id()) {}

void ConsoleOutput::setThread(std::thread::id t) {
    thread.store(t, std::memory_order_release);
}

bool ConsoleOutput::onThread() const {
    return thread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void ConsoleOutput::bindVariables(int fontSize, bool drawn) {
    if (variablesBound)
        return;
    logVariable.emplace("console.log", 0, CVarOptions().localOnly()); // it writes a file of its own
    // The range holds a saved value too: a size of 0 in "cvar.ini" loads as 6.
    // Undrawn, the size is a handle of its own, registered nowhere.
    if (drawn)
        fontSizeVariable.emplace("console.font_size", fontSize,
                                 CVarOptions().range(kMinFontSize, kMaxFontSize));
    else
        fontSizeVariable.emplace().value->f = static_cast<float>(fontSize); // read as a float
    variablesBound = true;
    fontSizeSeen = fontSize; // a saved size or one out of range differs: the next frame applies it
    if (log.isOpen())        // the host turned the log on already: the variable says so
        setInt(&*logVariable, 1);
    logSeen = log.isOpen() ? 1 : 0;
    applyLogVariable(); // a saved "console.log 1" starts the log now
}

// Neither is saved: a filter left from an earlier run would hide lines with
// nothing on the screen to say why. Both names go under "console.f", which
// "console.font_size" made already: a new branch of the name trie any
// earlier would move the names after it in "cvar.ini".
void ConsoleOutput::bindFilterVariables() {
    if (severityVariable)
        return;
    severityVariable.emplace("console.filter_severity", 0,
                             CVarOptions()
                                 .describe("Lowest severity shown: 0 all, 1 warnings and "
                                           "errors, 2 errors")
                                 .range(0, 2)
                                 .noSave());
    filterVariable.emplace(
        "console.filter", "",
        CVarOptions().describe("Only lines holding this text are shown").noSave());
    channelVariable.emplace(
        "console.filter_channel", "",
        CVarOptions()
            .describe("Only lines printed on these channels are shown (names, by spaces or commas)")
            .noSave());
}

// A saved file may give either variable another type: it then asks nothing.
LineFilter ConsoleOutput::displayFilter() const {
    LineFilter filter;
    if (!severityVariable)
        return filter;
    filter.minSeverity = std::clamp(intValue(*severityVariable), 0, 2);
    filter.text = filterVariable->getString();
    for (const std::string& name : channelNames(channelVariable->getString())) {
        filter.byChannel = true;
        const int number = knownChannel(name);
        if (number > 0)
            filter.channels.push_back(number);
    }
    return filter;
}

void ConsoleOutput::setPlainLog(bool on) {
    plainLog = on;
}

// The dropped count first: it stands where the lines it counts would have been.
void ConsoleOutput::append(printqueue::Batch batch) {
    batching = true;
    if (batch.dropped > 0)
        sink(ConsoleLine{droppedText(batch.dropped), LINE_ERROR});
    for (printqueue::Line& line : batch.lines)
        sink(ConsoleLine{std::move(line.text), line.flags, line.channel});
    batching = false;
    flushLog();
}

void ConsoleOutput::takeQueued() {
    append(printqueue::take(key));
}

void ConsoleOutput::finish() {
    append(printqueue::detach(key));
    if (commandDepth > 0) { // "console.log = 1; exit": the command ends here
        commandDepth = 0;
        endCommand();
    }
    log.close();
}

void ConsoleOutput::applyLogVariable() {
    if (!variablesBound || heldBack())
        return;
    const int wanted = intValue(*logVariable) != 0 ? 1 : 0;
    if (wanted == logSeen)
        return;
    logSeen = wanted;
    if (wanted)
        startLog();
    else
        log.close();
}

bool ConsoleOutput::takeFontSize(int* size) {
    if (!variablesBound)
        return false;
    const int wanted = intValue(*fontSizeVariable);
    if (wanted == fontSizeSeen)
        return false;
    *size = fontSizeApplied(wanted);
    return true;
}

int ConsoleOutput::fontSizeApplied(int size) {
    if (!variablesBound)
        return size;
    setInt(&*fontSizeVariable, size); // the range clamps it
    fontSizeSeen = fontSizeVariable->getInt();
    return fontSizeSeen;
}

bool ConsoleOutput::setLog(bool on) {
    if (variablesBound) {
        setInt(&*logVariable, on ? 1 : 0);
        logSeen = on ? 1 : 0;
    }
    if (!on) {
        log.close();
        return true;
    }
    return startLog();
}

bool ConsoleOutput::startLog() {
    std::string error;
    if (log.open(&error))
        return true;
    logFailed(error);
    return false;
}

ConsoleOutput::Command::Command(ConsoleOutput& o) : output(&o) {
    ++output->commandDepth;
}

ConsoleOutput::Command::~Command() {
    if (output && --output->commandDepth == 0)
        output->endCommand();
}

// "console.log" changed during the command: a log that came on takes the
// command's lines from its echo; one that went off has had them all.
void ConsoleOutput::endCommand() {
    std::vector<ConsoleLine> lines;
    lines.swap(held);
    heldCut = false;
    const bool wasOpen = log.isOpen();
    applyLogVariable();
    if (wasOpen || !log.isOpen())
        return;
    batching = true;
    for (const ConsoleLine& line : lines)
        logLine(line);
    batching = false;
    flushLog();
}

// An executed command is logged as the prompt showed it; other hidden lines
// are never shown, so they are not logged. With the echo switch the echo
// stands for the command, and no hidden line is logged.
void ConsoleOutput::logLine(const ConsoleLine& line) {
    if (!log.isOpen()) {
        if (heldBack() && variablesBound && !heldCut) {
            held.push_back(line);
            heldCut = held.size() >= kHeldLines;
        }
        return;
    }
    std::string error;
    bool ok;
    std::string text = plainLog ? plainText(line.text) : line.text;
    if (line.channel)
        text = "[" + channelName(line.channel) + "] " + text;
    if (line.flags & LINE_HIDDEN) {
        if (wholeCommands || !(line.flags & LINE_COMMAND))
            return;
        ok = log.write("] " + text, &error);
    } else {
        ok = log.write(text, &error);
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
    sink(ConsoleLine{"Log Error: " + why + "; the log is off", LINE_ERROR});
}

//-----------------------------------------------------------------------------
// The scrollback's bounds
//-----------------------------------------------------------------------------

// Not saved: "cvar.ini" keeps the records it always kept; "autoexec.cfg"
// sets a bound of the user's own at every start.
void ConsoleOutput::useLongScrollback() {
    if (scrollbackVariable)
        return;
    scrollbackVariable.emplace("console.scrollback", kScrollbackDefault,
                               CVarOptions()
                                   .describe("Lines the console keeps (at most 64 MiB of text)")
                                   .range(kScrollbackMin, kScrollbackMax)
                                   .noSave());
}

void ConsoleOutput::setLongScrollback(bool on, std::deque<ConsoleLine>& scrollback) {
    longOn = on;
    if (on)
        return;
    while (scrollback.size() > static_cast<std::size_t>(kFirstFormLines))
        scrollback.pop_back();
    countedLines = 0; // counted afresh when it comes back on
    bytes = 0;
}

int ConsoleOutput::lineLimit() const {
    if (!longOn || !scrollbackVariable)
        return kFirstFormLines;
    // A saved file may hold any number, of either type: the range holds here.
    return std::clamp(intValue(*scrollbackVariable), kScrollbackMin, kScrollbackMax);
}

// The count follows the lines added and dropped here; lines that changed
// another way (a host or test clearing the deque) are counted again once.
void ConsoleOutput::countBytes(const std::deque<ConsoleLine>& scrollback) {
    if (scrollback.size() == countedLines)
        return;
    bytes = 0;
    for (const ConsoleLine& line : scrollback)
        bytes += lineCost(line);
    countedLines = scrollback.size();
}

void ConsoleOutput::dropOldest(std::deque<ConsoleLine>& scrollback) {
    bytes -= std::min(bytes, lineCost(scrollback.back()));
    scrollback.pop_back();
    --countedLines;
}

void ConsoleOutput::makeRoom(std::deque<ConsoleLine>& scrollback, ConsoleLine& line) {
    if (!longOn || !scrollbackVariable) { // classic mode: 100 lines, hidden ones too
        if (scrollback.size() >= static_cast<std::size_t>(kFirstFormLines))
            scrollback.pop_back();
        return;
    }
    countBytes(scrollback);
    if (lineCost(line) > kScrollbackBytes)
        line.text.resize(kScrollbackBytes - sizeof(ConsoleLine));
    const std::size_t limit = static_cast<std::size_t>(lineLimit());
    while (!scrollback.empty() &&
           (scrollback.size() >= limit || bytes + lineCost(line) > kScrollbackBytes))
        dropOldest(scrollback);
    bytes += lineCost(line);
    ++countedLines; // the caller adds it next
}

void ConsoleOutput::trim(std::deque<ConsoleLine>& scrollback) {
    if (!longOn || !scrollbackVariable)
        return; // classic mode's lines are bounded as they come
    countBytes(scrollback);
    const std::size_t limit = static_cast<std::size_t>(lineLimit());
    while (scrollback.size() > limit || (bytes > kScrollbackBytes && scrollback.size() > 1))
        dropOldest(scrollback);
}

} // namespace vorlik
