// The terminal itself: raw mode and its restoration, input with a time limit,
// output, the width. One file per platform (TerminalIO_posix.cpp: termios and
// signals; TerminalIO_win32.cpp: the console API). Internal to the terminal
// backend; one terminal per process, so the state is the process's.
#pragma once

#include <string>

namespace vorlik {
namespace terminal {

// What standard input is. None: nothing can ever be read from it (closed,
// /dev/null or another device that is no terminal, opened for writing only,
// as nohup leaves it): a server under a service manager, detached, or nohup.
enum class InputKind { Terminal, Stream, None };
InputKind inputKind();

// Raw mode when standard input and output are both a terminal: keys come one
// by one, unechoed; output still ends lines as the terminal expects. Restored
// by leaveRaw, at process exit, and on the signals that stop or end the
// process. False, and nothing changed, when either is no terminal.
bool enterRaw();
void leaveRaw();
// SIGINT, SIGTERM, SIGHUP (Ctrl-C on Windows) ask stopRequested; SIGQUIT
// restores; SIGPIPE is caught so that a closed output is an EPIPE, which asks
// stopRequested too.
void installStopSignals();
void removeStopSignals();

enum class Input { Bytes, Timeout, End };
// Waits up to timeoutMs (0: not at all) for input and appends what came; with
// `fromInput` false (the input has ended) it waits for a stop alone. A stop
// asked meanwhile ends the wait early. End: standard input is closed or failed.
Input readInput(int timeoutMs, std::string* bytes, bool fromInput);
void sleepFor(int timeoutMs); // waits, whatever happens meanwhile

void writeOutput(const std::string& bytes); // all of it, to standard output
int columns();                              // the terminal's width; 80 when unknown

// A stop: asked by the signals above, a closed output, or requestStop (any
// thread, and signal handlers); it stays asked. wakeDescriptor is readable
// from then on (-1 where there is none), so a host's own wait ends too.
bool stopRequested();
void requestStop();
int wakeDescriptor();
int inputDescriptor(); // standard input's, for a host's own wait (-1 where there is none)
// From signals, since the last call of each: resized, and continued after a
// stop (raw mode is back).
bool takeResize();
bool takeResume();
// Kept for the process-exit and signal paths: the prompt row is on screen and
// is cleared before the terminal is handed back.
void setPromptShown(bool shown);

} // namespace terminal
} // namespace vorlik
