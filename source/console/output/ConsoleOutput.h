// The console's output beyond the scrollback: its thread, the lines other
// threads queued for it, its log file and its own variables of extended mode
// ("console.log", "console.font_size"). Internal to the library; the console
// hands it a sink for the lines it must show and asks it at every call.
#pragma once

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include "output/LineFilter.h"
#include "output/LogFile.h"
#include "output/PrintQueue.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace vorlik {

class ConsoleOutput {
public:
    using Sink = std::function<void(ConsoleLine&&)>; // the console's scrollback, on its thread

    // `key` names the console in the print queue; lines go to `sink`.
    ConsoleOutput(const Console* key, Sink sink);

    // The console's thread: the one that made it, or the one named.
    void setThread(std::thread::id thread);
    bool onThread() const; // any thread may ask

    // Extended mode: declares "console.log" and "console.font_size" (as
    // integers, the latter at fontSize); a saved "console.log 1" starts the log.
    void bindVariables(int fontSize);
    // Extended mode: declares "console.filter_severity" (an integer, 0) and
    // "console.filter" (a string, "").
    void bindFilterVariables();
    LineFilter displayFilter() const; // what the two ask now; shows all until they are bound
    void takeQueued();                // the queued lines into the sink, in order
    void finish();                    // the console is going: the last queued lines, the log closed

    void applyLogVariable(); // "console.log" changed: the log follows
    // "console.font_size" changed since it was last applied: true, with the
    // size it asks for (not yet clamped) in `wanted`.
    bool fontSizeChanged(int* wanted) const;
    void fontSizeApplied(int size); // the font is this size now: the variable says so

    // The log file. setLog: false, with one error line, when it cannot be written.
    bool setLog(bool on);
    void logLine(const ConsoleLine& line); // when the log is on; the first failure stops it
    void setPlainLog(bool on); // on: the log takes each line's text without its colour escapes

private:
    void append(printqueue::Batch batch);
    bool startLog();
    void flushLog();
    void logFailed(const std::string& why);

    const Console* key;
    Sink sink;
    std::atomic<std::thread::id> thread;
    LogFile log;
    bool batching = false; // taking queued lines: the log is flushed once, after them
    bool plainLog = false;

    // Extended mode only: declared (as integers) when it begins.
    std::optional<CVar> logVariable;      // "console.log": 0 off, any other value on
    std::optional<CVar> fontSizeVariable; // "console.font_size": pixels
    bool variablesBound = false;
    int logSeen = 0;                      // the value of "console.log" last applied
    int fontSizeSeen = 0;                 // the value of "console.font_size" last applied
    std::optional<CVar> severityVariable; // "console.filter_severity": 0, 1 or 2
    std::optional<CVar> filterVariable;   // "console.filter": a text
};

} // namespace vorlik
