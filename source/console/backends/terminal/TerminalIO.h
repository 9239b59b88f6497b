// The terminal itself: raw mode and its restoration, input with a time limit,
// output, the width. One file per platform (TerminalIO_posix.cpp: termios and
// signals; TerminalIO_win32.cpp: the console API). Internal to the terminal
// backend; one terminal per process, so the state is the process's.
#pragma once

#include <string>

namespace vorlik {
namespace terminal {

// Raw mode when standard input and output are both a terminal: keys come one
// by one, unechoed; output still ends lines as the terminal expects. Restored
// by leaveRaw, at process exit, and on the signals that stop or end the
// process. False, and nothing changed, when either is no terminal.
bool enterRaw();
void leaveRaw();
void installStopSignals(); // SIGINT, SIGTERM, SIGHUP (Ctrl-C on Windows) ask stopRequested; SIGQUIT restores
void removeStopSignals();

enum class Input { Bytes, Timeout, End };
// Waits up to timeoutMs (0: not at all) for input and appends what came.
// End: standard input is closed or failed.
Input readInput(int timeoutMs, std::string* bytes);

void writeOutput(const std::string& bytes); // all of it, to standard output
int columns();                              // the terminal's width; 80 when unknown

// From signals: asked to stop (SIGINT, SIGTERM, SIGHUP; it stays asked), and since
// the last call of each, resized and continued after a stop (raw mode is back).
bool stopRequested();
bool takeResize();
bool takeResume();
// Kept for the process-exit and signal paths: the prompt row is on screen and
// is cleared before the terminal is handed back.
void setPromptShown(bool shown);

} // namespace terminal
} // namespace vorlik
