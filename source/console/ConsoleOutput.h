// What the console keeps for its output beyond the scrollback: its thread,
// its log file and its own variables of extended mode. Internal to the library.
#pragma once

#include <vorlik/Console.h>

#include "LogFile.h"
#include "PrintQueue.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace vorlik {

struct ConsoleOutput {
    explicit ConsoleOutput(Console& console);

    void bindVariables();         // extended mode: "console.log", "console.font_size"
    void takeQueued();            // the queued lines into the scrollback, in order
    void applyLogVariable();      // "console.log" changed: the log follows
    void applyFontSizeVariable(); // "console.font_size" changed: the font follows
    bool startLog();              // false, with one error line, when it cannot be written
    void stopLog();
    void logLine(const ConsoleLine& line); // when the log is on; the first failure stops it
    void flushLog();
    void finish(); // the console is going: the last queued lines, log closed

    Console& console;
    std::atomic<std::thread::id> thread; // the console's thread
    LogFile log;
    bool batching = false; // taking queued lines: the log is flushed once, after them

    // Extended mode only: declared (as integers) when it begins.
    std::optional<CVar> logVariable;      // "console.log": 0 off, any other value on
    std::optional<CVar> fontSizeVariable; // "console.font_size": pixels
    bool variablesBound = false;
    int logSeen = 0;      // the value of "console.log" last applied
    int fontSizeSeen = 0; // the value of "console.font_size" last applied

private:
    void append(printqueue::Batch batch);
    void logFailed(const std::string& why);
};

} // namespace vorlik
