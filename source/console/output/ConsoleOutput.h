// The console's output beyond the scrollback: its thread, the lines other
// threads queued for it, its log file, its own variables of extended mode
// ("console.log", "console.font_size") and the scrollback's bounds. Internal
// to the library; the console hands it a sink for the lines it must show and
// asks it at every call.
#pragma once

#include <vorlik/CVar.h>
#include <vorlik/ConsoleTypes.h>

#include "output/LineFilter.h"
#include "output/LogFile.h"
#include "output/PrintQueue.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // A console that draws nothing declares no font size (`drawn` false).
    void bindVariables(int fontSize, bool drawn = true);
    // Extended mode: declares "console.filter_severity" (an integer, 0) and
    // "console.filter" (a string, "").
    void bindFilterVariables();
    LineFilter displayFilter() const; // what the two ask now; shows all until they are bound
    void takeQueued();                // the queued lines into the sink, in order
    void finish();                    // the console is going: the last queued lines, the log closed

    void applyLogVariable(); // "console.log" changed: the log follows
    // "console.font_size" changed since it was last applied: true, with the
    // size to build (within the variable's range, which it now holds) in `size`.
    bool takeFontSize(int* size);
    // The font is to be this size: the variable says so, within its range of
    // kMinFontSize to kMaxFontSize. Returns the size to build.
    int fontSizeApplied(int size);
    static const int kMinFontSize = 6;
    static const int kMaxFontSize = 96;

    // The log file. setLog: false, with one error line, when it cannot be written.
    bool setLog(bool on);
    void logLine(const ConsoleLine& line); // when the log is on; the first failure stops it
    void setPlainLog(bool on); // on: the log takes each line's text without its colour escapes

    // The echo switch: the log holds exactly the lines drawn (the echo, never
    // the hidden command line), and "console.log" takes effect between whole
    // commands. A command that turns the log on is logged from its echo; one
    // that turns it off, to its last line.
    void logWholeCommands(bool on) { wholeCommands = on; }
    // One executed line, from before its echo to after its last output line.
    // Nested commands (a function that executes) belong to the outermost one.
    class Command {
    public:
        explicit Command(ConsoleOutput& output);
        ~Command();
        void release() { output = nullptr; } // the console is gone: touch nothing
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        ConsoleOutput* output;
    };

    // The scrollback's bounds. Classic mode keeps 100 lines. The long
    // scrollback (extended mode) keeps "console.scrollback" lines (10,000 by
    // default, 100 to 1,000,000) and at most kScrollbackBytes of text, each
    // line counted as its text and its record: the oldest lines go first, and
    // a single line longer than the whole bound keeps its first bytes only.
    static const std::size_t kScrollbackBytes = std::size_t(64) << 20; // 64 MiB
    static const int kFirstFormLines = 100;
    void useLongScrollback(); // declares "console.scrollback" (once)
    // The switch: on, the long scrollback's bounds hold (once declared); off,
    // classic mode's 100 lines, the oldest lines past them dropped now.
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
    void endCommand();
    bool heldBack() const { return wholeCommands && commandDepth > 0; }
    bool startLog();
    void flushLog();
    void logFailed(const std::string& why);

    const Console* key;
    Sink sink;
    std::atomic<std::thread::id> thread;
    LogFile log;
    bool batching = false; // taking queued lines: the log is flushed once, after them
    bool wholeCommands = false;
    int commandDepth = 0;          // commands running now
    std::vector<ConsoleLine> held; // the running command's lines, while the log is off
    bool heldCut = false;          // the command printed more than kHeldLines
    bool plainLog = false;

    // Extended mode only: declared (as integers) when it begins.
    std::optional<CVar> logVariable;      // "console.log": 0 off, any other value on
    std::optional<CVar> fontSizeVariable; // "console.font_size": pixels
    bool variablesBound = false;
    int logSeen = 0;                      // the value of "console.log" last applied
    int fontSizeSeen = 0;                 // the value of "console.font_size" last applied
    std::optional<CVar> severityVariable; // "console.filter_severity": 0, 1 or 2
    std::optional<CVar> filterVariable;   // "console.filter": a text
    std::optional<CVar> channelVariable;  // "console.filter_channel": names

    // The long scrollback only.
    bool longOn = false;
    std::optional<CVar> scrollbackVariable; // "console.scrollback": lines
    std::size_t bytes = 0;       // lineCost of every line, as last counted
    std::size_t countedLines = 0; // how many lines `bytes` counts
};

} // namespace vorlik
