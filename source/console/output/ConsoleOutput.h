// The console's output beyond the scrollback: its thread, the lines other
// threads queued for it, its log file, its own variables of extended mode
// ("console.log", "console.font_size") and the scrollback's bounds. Internal
// to the library; the console hands it a sink for the lines it must show and
// asks it at every call.
#pragma once

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include "output/LogFile.h"
#include "output/PrintQueue.h"

#include <atomic>
#include <cstddef>
#include <deque>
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
    void takeQueued(); // the queued lines into the sink, in order
    void finish();     // the console is going: the last queued lines, the log closed

    void applyLogVariable(); // "console.log" changed: the log follows
    // "console.font_size" changed since it was last applied: true, with the
    // size it asks for (not yet clamped) in `wanted`.
    bool fontSizeChanged(int* wanted) const;
    void fontSizeApplied(int size); // the font is this size now: the variable says so

    // The log file. setLog: false, with one error line, when it cannot be written.
    bool setLog(bool on);
    void logLine(const ConsoleLine& line); // when the log is on; the first failure stops it

    // The scrollback's bounds. The first form keeps 100 lines. The long
    // scrollback (extended mode) keeps "console.scrollback" lines (10,000 by
    // default, 100 to 1,000,000) and at most kScrollbackBytes of text, each
    // line counted as its text and its record: the oldest lines go first, and
    // a single line longer than the whole bound keeps its first bytes only.
    static const std::size_t kScrollbackBytes = std::size_t(64) << 20; // 64 MiB
    static const int kFirstFormLines = 100;
    void useLongScrollback(); // declares "console.scrollback" (once)
    // The switch: on, the long scrollback's bounds hold (once declared); off,
    // the first form's 100 lines, the oldest lines past them dropped now.
    void setLongScrollback(bool on, std::deque<ConsoleLine>& scrollback);
    // Room for `line` as the newest line: the oldest lines that would pass the
    // bounds are dropped (and a too long line cut). Call right before adding it.
    void makeRoom(std::deque<ConsoleLine>& scrollback, ConsoleLine& line);
    // "console.scrollback" lowered: the oldest lines past the bounds go now.
    void trim(std::deque<ConsoleLine>& scrollback);
    int lineLimit() const; // the lines the scrollback keeps now
    static std::size_t lineCost(const ConsoleLine& line) {
        return sizeof(ConsoleLine) + line.text.size();
    }

private:
    void countBytes(const std::deque<ConsoleLine>& scrollback);
    void dropOldest(std::deque<ConsoleLine>& scrollback);

    void append(printqueue::Batch batch);
    bool startLog();
    void flushLog();
    void logFailed(const std::string& why);

    const Console* key;
    Sink sink;
    std::atomic<std::thread::id> thread;
    LogFile log;
    bool batching = false; // taking queued lines: the log is flushed once, after them

    // Extended mode only: declared (as integers) when it begins.
    std::optional<CVar> logVariable;      // "console.log": 0 off, any other value on
    std::optional<CVar> fontSizeVariable; // "console.font_size": pixels
    bool variablesBound = false;
    int logSeen = 0;      // the value of "console.log" last applied
    int fontSizeSeen = 0; // the value of "console.font_size" last applied

    // The long scrollback only.
    bool longOn = false;
    std::optional<CVar> scrollbackVariable; // "console.scrollback": lines
    std::size_t bytes = 0;       // lineCost of every line, as last counted
    std::size_t countedLines = 0; // how many lines `bytes` counts
};

} // namespace vorlik
