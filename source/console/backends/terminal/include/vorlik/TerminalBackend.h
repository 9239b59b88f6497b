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
// Every byte written is one a terminal shows: C0 and C1 control characters
// (0x00-0x1F, 0x7F, and 0x80-0x9F raw or as the UTF-8 of U+0080-U+009F) show
// as '?', bytes that are no UTF-8 as U+FFFD, whatever their source (values,
// printed text, recalled history, script output, piped lines); so no text can
// move the cursor, set a title or reach the clipboard. A locale (LC_ALL,
// LC_CTYPE, LANG) that is not UTF-8 is taken for an 8-bit terminal: there
// every byte from 0x80 to 0x9F is a control and shows as '?'. The prompt row
// counts cells: a wide character takes two, a combining mark none.
//
// As a server's console: standard input may end, or never be there.
//   - Piped commands or a file run line by line, a slice of lines per poll,
//     and by default their end ends the loop (a tool's commands are done).
//   - No input at all (/dev/null, a closed or write-only standard input: a
//     service manager, nohup, a detached run) is not an end: poll waits its
//     timeout and returns true, and the lines still go to standard output
//     (plainly, without escapes, when it is no terminal) and to the log.
//   - setInputEnd(InputEnd::Serve) makes the end of piped input the same.
//   - The loop ends on SIGINT, SIGTERM, SIGHUP, a closed standard output
//     (EPIPE; SIGPIPE is caught), stop() from any thread, Ctrl-D on an empty
//     line at a terminal, or "quit" and "exit" (which save and end the process).
//   - poll never returns at once with nothing to do: after the end it waits
//     its timeout too, so a host that goes on calling it does not spin.
//   - A host with a loop of its own waits on descriptors() (readable: call
//     poll(0)) alongside its sockets, and calls poll(0) at least once a tick:
//     lines other threads print, and a lone Escape, are taken then.
//
// The terminal is given back as it was on detach, at process exit (so the
// built-in "exit" leaves it sane), on Ctrl-Z (raw mode again on return), on
// Ctrl-\ (SIGQUIT, which then ends the process as always) and on a second
// SIGINT, SIGTERM or SIGHUP. While attached, the backend owns the handlers of
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH and, unless the
// host set its own or ignores it, SIGPIPE (a stop signal the process was
// started to ignore stays ignored), and gives the earlier ones back on
// detach. Windows: the console API, and Ctrl-C, Ctrl-Break and closing the
// window as SIGINT.
// Print with Console::print: printBoth writes standard output itself, so its
// text would show twice.
//
// Threads: the console's thread only, but for stop(). One backend at a time:
// there is one terminal.
#pragma once

#include <vorlik/Console.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vorlik {

namespace terminal {
class KeyDecoder;
}

// What the end of standard input that is no terminal does to the loop.
enum class InputEnd {
    Automatic, // Stop for piped commands and files; Serve when there is no input at all
    Stop,      // poll returns false once the last line has run
    Serve,     // the input is over, the program not: poll goes on, and returns true
};

class TerminalBackend {
public:
    explicit TerminalBackend(Console* console = gConsole); // attach(console)
    ~TerminalBackend();                                    // detach()
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    bool attach(Console* console); // raw mode, the console's line listener, its lines so far, the prompt; false if null or attached
    void detach();                 // the terminal as it was, the listener removed; a console already deleted is not touched
    // Waits up to timeoutMs (0: not at all) for input, runs the keys or lines
    // that came and prints the lines shown meanwhile. False once the loop has
    // ended (Ctrl-D on an empty line, the end of piped input as setInputEnd
    // says, a stop: SIGINT, SIGTERM, SIGHUP, EPIPE, stop()) or the console is
    // gone; the host then deletes the console. Never returns at once with
    // nothing to do: once ended, each call waits its timeout and returns false.
    bool poll(int timeoutMs);
    void setInputEnd(InputEnd end); // Automatic until set; any time
    bool inputEnded() const;        // standard input has ended, or was never there
    // Any thread (not a signal handler): poll returns false from its next call,
    // and a poll waiting now wakes.
    void stop();
    // For a host's own wait (poll, select, epoll), read readiness: standard
    // input while it lasts, and one that becomes readable, and stays so, once a
    // stop is asked. When one is readable, call poll(0). Empty on Windows.
    std::vector<int> descriptors() const;
    bool attached() const;    // between attach and detach
    bool interactive() const; // a terminal in raw mode; false: lines from a pipe or file
    int columns() const;      // the terminal's width as last read (80 when unknown)
    void redraw();            // the prompt row again, after the host wrote to the terminal itself

private:
    bool finished() const; // ended, or a stop asked
    void readOnce(int timeoutMs);
    void inputOver();
    void showLine(const ConsoleLine& line);
    void runKeys(const std::string& bytes);
    void typeCharacter(char c); // a byte the decoder passed as typed
    bool runLines();            // a slice of the piped lines; true while whole lines wait
    void drawPrompt(bool force);
    void clearPrompt(std::string* out);
    std::string signatureRows(const std::string& signature, std::size_t room) const;

    Console* console = nullptr;
    bool raw = false;
    bool ended = false;
    bool inputOpen = false; // standard input may still bring bytes
    bool noInput = false;   // there was never any to read
    bool utf8 = true;       // the terminal reads UTF-8 (from the locale)
    bool colours = false;
    int width = 80;
    InputEnd inputEnd = InputEnd::Automatic;
    std::unique_ptr<terminal::KeyDecoder> keys;
    std::string pending; // piped input not yet run, from pendingAt
    std::size_t pendingAt = 0;
    std::chrono::steady_clock::time_point lastByte;
    // The prompt row as drawn.
    bool promptShown = false;
    std::string shownText;
    std::size_t shownCursor = 0;
    std::size_t firstCell = 0; // the sideways scroll: the first cell on screen
    // The signature row over the prompt (extended mode), as drawn: shown only
    // while the prompt is.
    bool signatureShown = false;
    std::string shownSignature;
};

} // namespace vorlik
