// vorlik's terminal backend: the console on a text terminal, for a program
// with no window, such as a dedicated server.
//
// Index
//   - TerminalBackend   attach, poll, detach
//
// How a host uses it:
//   1. new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless): no GL
//      (a console drawn in a window works too: the backend never draws it).
//   2. TerminalBackend term;            attaches to gConsole: raw mode, the lines so far, the prompt row
//   3. while (term.poll(50)) { ... }    keys, and the lines printed meanwhile, also by other threads
//   4. term.detach(); delete gConsole;  the terminal as it was, then "cvar.ini" written
//
// On a terminal (standard input and output both one) the keys edit as in the
// console's other hosts, from their escape sequences: arrows, Home, End,
// Delete, Ctrl with an arrow, Alt-B and Alt-F, Ctrl-A E K U W Y R G,
// Backspace, Tab, Enter, and bracketed paste (Page Up and Down reach the
// console too, but older lines are in the terminal's own scrollback). Every
// line the console shows is printed above the prompt row, the lines it held
// before attach first, an executed command as "] " and its text, a line's
// closing line breaks left out; errors in red and function names in green
// unless NO_COLOR is set. The prompt row scrolls sideways to keep the cursor
// in view. Ctrl-D on an empty line ends the input. Otherwise (input from a
// pipe or a file, or TERM=dumb) each line read runs as if pasted, and the
// lines shown are printed plainly, without the commands.
//
// The terminal is given back as it was on detach, at process exit (so the
// built-in "exit" leaves it sane), on Ctrl-Z (raw mode again on return), on
// Ctrl-\ (SIGQUIT, which then ends the process as always) and on a second
// SIGINT, SIGTERM or SIGHUP. The first of those (Ctrl-C) ends the loop: poll
// returns false and the host shuts down as on Ctrl-D. While attached, the
// backend owns the handlers of SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP,
// SIGCONT and SIGWINCH (a stop signal the process was started to ignore stays
// ignored), and gives the earlier ones back on detach. Windows:
// the console API, and Ctrl-C, Ctrl-Break and closing the window as SIGINT.
// Print with Console::print: printBoth writes standard output itself, so its
// text would show twice.
//
// Threads: the console's thread only. One backend at a time: there is one
// terminal. Lines in the terminal's output are cleaned of control characters,
// so no printed text can move the cursor or change the terminal's modes.
#pragma once

#include <vorlik/Console.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace vorlik {

namespace terminal {
class KeyDecoder;
}

class TerminalBackend {
public:
    explicit TerminalBackend(Console* console = gConsole); // attach(console)
    ~TerminalBackend();                                    // detach()
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    bool attach(Console* console); // raw mode, the console's line listener, its lines so far, the prompt; false if null or attached
    void detach();                 // the terminal as it was, the listener removed; a console already deleted is not touched
    // Waits up to timeoutMs (0: not at all) for input, runs the keys or lines
    // that came and prints the lines shown meanwhile. False once the input has
    // ended (Ctrl-D on an empty line, the end of piped input, SIGINT, SIGTERM)
    // or the console is gone; the host then deletes the console.
    bool poll(int timeoutMs);
    bool attached() const;    // between attach and detach
    bool interactive() const; // a terminal in raw mode; false: lines from a pipe or file
    int columns() const;      // the terminal's width as last read (80 when unknown)
    void redraw();            // the prompt row again, after the host wrote to the terminal itself

private:
    void showLine(const ConsoleLine& line);
    void runKeys(const std::string& bytes);
    void typeCharacter(char c); // a byte the decoder passed as typed
    void runLines(const std::string& bytes, bool end);
    void drawPrompt(bool force);
    void clearPrompt(std::string* out);

    Console* console = nullptr;
    bool raw = false;
    bool ended = false;
    bool colours = false;
    int width = 80;
    std::unique_ptr<terminal::KeyDecoder> keys;
    std::string pendingLine; // piped input: the part of a line not yet ended
    std::chrono::steady_clock::time_point lastByte;
    // The prompt row as drawn.
    bool promptShown = false;
    std::string shownText;
    std::size_t shownCursor = 0;
    std::size_t firstCell = 0; // the sideways scroll: the first character on screen
};

} // namespace vorlik
