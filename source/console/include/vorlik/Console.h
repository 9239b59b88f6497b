// vorlik: the drop-down console.
//
// Index
//   - ConsoleTypes.h        lines, severities, keys, colours, features, the renderer choice
//   - ConsoleBase, gConsole the one console of the process
//   - Console               construction, output, threads and the log, the classic
//                           operations, the events, drawing
//   - consoleAddLine        printing from any thread without a console pointer
//   - firstWord             the word rule of the command language
//   - registerBuiltins      "help", "exit" and "quit"
//
// How a host embeds it:
//   1. Create the GL window and make its context current (not needed with
//      ConsoleRenderer::Headless or a renderer of the host's own).
//   2. new Console(nullptr, nullptr, 12, 0.75f): loads "cvar.ini", sets gConsole.
//   3. Pass the window's input as events: keys to keyEvent(), then their text
//      to textEvent(); the pointer to pointerButton()/pointerMove(); the wheel
//      to wheelEvent(). Each says whether the console took it; the rest is the
//      host's. (A backend in backends/ does this for its window system.) A
//      classic mode host uses the classic operations instead: typed keys to
//      processKey() while `open`, Up/Down to historyBack()/historyForward(),
//      the toggle key to toggle(), drags to scrollUp()/scrollDown().
//   4. Call render() at the end of every frame, after the scene.
//   5. delete gConsole before exit: that is what writes "cvar.ini".
// Threads: a console has one thread of its own, the one that constructed it
// or the one named with setConsoleThread. addLine, print and printBoth may be
// called from any thread while the console exists: from another thread the
// line waits in a queue until the console's thread next calls render or an
// input operation, or prints itself. consoleAddLine and consolePrint may be
// called from any thread at any time. Everything else is single-threaded: the
// console's thread only, with the GL context current there when a GL
// renderer draws the console.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vorlik/CVar.h>
#include <vorlik/ConsoleFrame.h>
#include <vorlik/ConsoleTypes.h>
#include <vorlik/Display.h>
#include <vorlik/Renderer.h>

namespace vorlik {

//-----------------------------------------------------------------------------
// The console
//-----------------------------------------------------------------------------

class Console;
struct FrameInput;
struct Layout;
// The one console, from the first step of its construction to the last step of
// its destruction; null otherwise. Delete the console through it.
extern Console* gConsole;

class ConsoleBase {
public:
    explicit ConsoleBase(Console* self); // sets gConsole before any member of the console exists
    virtual ~ConsoleBase();              // clears gConsole, last
    ConsoleBase(const ConsoleBase&) = delete;
    ConsoleBase& operator=(const ConsoleBase&) = delete;
};

class Console : public ConsoleBase {
public:
    // Fields: read freely; change them only through the operations below.
    CVar overlay;               // "console.overlay": fraction of the window height covered
    bool open;                  // shown, and taking keys
    bool sliding;               // slide-in running
    Stopwatch slideTimer;       // since construction or the last toggle
    Stopwatch blinkTimer;       // cursor blink
    int* windowWidth;           // window width cell; overwritten from the viewport every frame
    int* windowHeight;          // window height cell; likewise
    int fontSize;               // pixel height of the font as drawn (at least 1)
    BitmapFont* font;           // the console's (its display's); null with vorlik::core alone
    ConsoleColor textColor;     // ordinary lines: yellow
    ConsoleColor commandColor;  // prompt and command line: white
    ConsoleColor functionColor; // LINE_FUNCTION lines: green
    ConsoleColor errorColor;    // LINE_ERROR lines: orange
    int scrollOffset;           // pixels scrolled back; 0 shows the newest lines
    std::string savedLine;      // the line as it stood when history browsing began
    int historyIndex;           // 0 editing; n while the n-th newest command is shown
    std::string commandLine;    // the line being edited
    std::deque<ConsoleLine> scrollback; // index 0 the newest; at most 100 lines (extended
                                        // mode: "console.scrollback" lines, 64 MiB of text)
    std::size_t cursorFromEnd = 0; // characters between the cursor and the end of commandLine
                                   // (0: at the end, so a line assigned from outside finds it there)
    bool extended = false;         // extended mode is on (see enableExtendedMode); read only
    ConsoleColor warningColor{1.0f, 0.75f, 0.0f, 1.0f}; // LINE_WARNING lines (extended mode): amber

    // Null width or height: the console keeps cells of its own, filled from the
    // viewport. Loads "cvar.ini". Create with new.
    // A program that links vorlik::core alone (a server, a terminal) has no
    // display: every console draws nothing, whatever renderer it names, makes
    // no GL call, and its font is null; the rest works as ever. render,
    // drawLines and buildFrame come with vorlik::console alone. Such a console
    // declares none of the variables that only say how to draw
    // ("console.overlay"; in extended mode "console.font_size" and the
    // display filters), so "cvar.ini" does not gain them; `overlay` is then a
    // handle registered nowhere.
    // The renderer: Automatic (classic mode's) takes the fixed-function one on
    // a compatibility context and the shader one on GL 3.2 core or later (3.2
    // with GL_ARB_instanced_arrays), OpenGL ES 3.0 or WebGL 2;
    // one the context cannot run falls back to the other, with a line on
    // standard error; a context that runs neither draws nothing and says so.
    // These need a current GL context; Headless needs none and makes no GL call, ever.
    Console(int* width, int* height, int fontSize, float overlayDefault);
    Console(int* width, int* height, int fontSize, float overlayDefault, ConsoleRenderer renderer);
    // Drawn by the host's own renderer (not owned: it must outlive the console);
    // no GL call is made. Null is the same as ConsoleRenderer::Headless. Null size
    // cells start at the renderer's viewport(), read here: give the renderer
    // its size (SoftwareRenderer::setTarget) first.
    Console(int* width, int* height, int fontSize, float overlayDefault, Renderer* renderer);
    // On the console's thread. Writes "cvar.ini" first, then takes the queued
    // lines in (and to the log); frees the font and its own cells.
    ~Console() override;

    // Extended mode: the features that change what the console shows or saves
    // beyond classic mode (new built-ins, variables and files of its own, the
    // scrolled-back marker, the history of earlier runs). Off until the host
    // calls this once, right after construction; a second call does nothing.
    void enableExtendedMode();
    const ConsoleFeatures& features() const; // the switches now on

    // Output. Formats come from code only: show user text with addLine or "%s".
    // From any thread while the console exists. On the console's thread a line
    // goes in at once; from another it is queued and the call returns at once
    // (printBoth writes standard output at once, on the calling thread). Queued
    // lines go in first at the console thread's next render, input call or
    // line, in the order they were queued; past 10,000 waiting, or 16 MiB of
    // waiting text, the oldest are dropped and one line says how many. Delete
    // the console only once no other thread can be inside these calls (or let
    // those threads print with consoleAddLine and consolePrint, below).
    void addLine(const char* text, int flags); // newest line; drops the oldest past the bound
    void print(const char* format, ...)        // one LINE_TEXT line, at most 1023 characters
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void printBoth(const char* format, ...) // print, and the same text to standard output
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Severities. From any thread, as print. Extended mode draws a warning in
    // warningColor and an error in errorColor, and "console.filter_severity" may
    // hide the lesser ones from the display; classic mode draws a warning as
    // ordinary text. Colour escapes in the text: see ConsoleFeatures::styledText.
    void print(Severity severity, const char* format, ...) // one line, at most 1023 characters
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    static int severityFlags(Severity severity); // the LINE_* bits a line of it carries

    // Channels. From any thread, as print: one LINE_TEXT line that carries the
    // channel's name. Extended mode's "console.filter_channel" may show only the
    // named channels; the log writes the name before the text, as "[net] text".
    void print(ConsoleChannel channel, const char* format, ...) // at most 1023 characters
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // Every line as it goes into the scrollback, on the console's thread, after
    // it is in: lines from other threads as they are taken in, command echoes
    // (LINE_COMMAND | LINE_HIDDEN) too. For a host that shows the lines
    // elsewhere, such as a terminal. The listener must not call the console;
    // an empty one removes it. None until set.
    void setLineListener(std::function<void(const ConsoleLine& line)> listener);
    // On the console's thread: the lines other threads queued go in now, with
    // no frame drawn (render and every input call take them in too).
    void takeQueuedLines();

    // Threads and the log file.
    // The console's thread from now on; call before that thread first uses the console.
    void setConsoleThread(std::thread::id thread = std::this_thread::get_id());
    bool onConsoleThread() const; // the calling thread is the console's; any thread may ask
    // On: every line shown from now on also goes to "vorlik.log" in the working
    // directory, an executed command as "] " and its text. False, with one error
    // line, when it cannot be written. Extended mode: the variable "console.log" too.
    bool setLogFile(bool on);

    //-------------------------------------------------------------------------
    // Classic operations: the way in of a host written for classic mode,
    // each meaning what it meant there. The events below reach the same rules
    // and add the rest.
    //-------------------------------------------------------------------------
    void execute();                    // runs commandLine (left as it is); results become lines
    void callFunction(CVar* function); // calls a CVAR_FUNCTION with the words after the first space
    void complete();                   // Tab: completes commandLine, lists suggestions
    void processKey(char key);      // a typed character, while open (13 Enter, 9 Tab, 8 Backspace)
    void historyBack();             // Up
    void historyForward();          // Down
    void toggle();                  // open or close; restarts the slide-in
    void scrollUp(int pixels);      // older text into view (while open; extended mode: up to the oldest)
    void scrollDown(int pixels);    // newer text into view, down to 0 (while open)
    // The same rules in the forms a host of its own key handling passes them
    // (the events below call them): an editing or scrolling key, pasted text,
    // typed text.
    void processKey(ConsoleKey key, int modifiers); // while open; Ctrl-Shift-C, Ctrl-Insert copy
    void paste(const std::string& text); // inserted at the cursor; each line break enters
    // Typed text inserted at the cursor as processKey inserts one character
    // (capitals lowered unless typed case is kept); control characters are
    // dropped. With UTF-8 text the text is repaired first. typeCodePoint: one
    // character, Backspace (8), Tab (9) and Enter (13) as processKey takes
    // them; a surrogate or a value past U+10FFFF goes in as U+FFFD.
    void typeText(const std::string& utf8);
    void typeCodePoint(char32_t codePoint);
    //-------------------------------------------------------------------------

    // Commands beyond the classic ones.
    // Runs a line as if typed, for a host's start-up text ("help"): its output
    // shows, but it has no echo, makes no history entry and Up never reaches it.
    // commandLine and the history walk stay as they were.
    void executeQuietly(const std::string& line);
    // Extended mode's "help" lists the commands, and first this text of the
    // host's (its lines split at '\n'; "" adds none): how to leave, what the
    // program's own commands do. Classic mode's "help" shows what it always has.
    void setHelpText(const std::string& text);
    const std::string& helpText() const; // "" until set
    std::string historyLine(int n); // the n-th newest command, or commandLine when there is none
    // Remote clients (see <vorlik/RemoteConsole.h>). Runs a line a remote
    // client sent, as executeQuietly does, after one line naming the client
    // ("remote PEER: ] LINE"); every line the command adds also goes to
    // `reply`. It calls only functions declared CVAR_REMOTE and assigns no
    // variable declared CVAR_LOCAL; the others get an error line. On the
    // console's thread.
    void executeRemote(const std::string& line, const std::string& peer,
                       const std::function<void(const ConsoleLine& line)>& reply);
    // A program that runs its commands elsewhere (a remote client): Enter makes
    // the echo and the history entry, then hands the line to `runner` instead
    // of running it here. Empty: lines run here, as ever.
    void setCommandRunner(std::function<void(const std::string& line)> runner);
    void setClipboard(ConsoleClipboard clipboard); // what the paste and copy keys use
    const ConsoleClipboard& clipboard() const;     // empty functions until set

    // Events, as a backend passes them: the one way in for input, with the
    // console's own rules for every key. Each returns true when the console
    // took the event; the host acts on the rest (a chained callback, the
    // game's own keys).
    // - Whose a key is: while closed every key but the toggle is the host's;
    //   while open the console takes every press, a modifier alone too, but
    //   the keys the host keeps (setHostKeys: Escape unless it names others).
    //   Every release is the host's, so nothing it saw pressed stays held.
    // - The toggle key opens and closes the console and is never typed.
    // - While open: Up and Down walk the history, Ctrl-V and Shift-Insert
    //   paste the clipboard, Ctrl-Shift-C and Ctrl-Insert copy the selection,
    //   or the command line, onto it (setClipboard), the editing keys and
    //   Ctrl/Alt chords edit, the keys that type are taken and their text
    //   typed by textEvent; keys with no meaning are taken and do nothing.
    // - The text that follows a key the console acted on is dropped: a backend
    //   sends the key first, then its text, as the window systems do.
    bool keyEvent(ConsoleKey key, int modifiers); // a press, a repeat or a release (KEYMOD_*)
    // Extended mode: the same, with the key's position named as it reads on a
    // US keyboard ("w", "f1", "kp_enter"; input/KeyNames lists them), which
    // binds match whatever the layout; null: told from `key`. While closed a
    // bound key is the console's and runs its bind (a command starting with
    // '+' runs with the key's name on the press, and its '-' command on the
    // release, whether the console opened meanwhile or not); while open no
    // bind fires.
    bool keyEvent(ConsoleKey key, int modifiers, const char* position);
    // The window lost the keyboard: every key held for a bind is released.
    void focusLost();
    // Extended mode: a bind the host gives (`key` as bind names it); the
    // user's binds go over it and "binds.cfg" keeps only what differs. False
    // for a key of no such name.
    bool setDefaultBind(const char* key, const char* commands);
    // Extended mode: remote clients may bind and unbind keys (never by default).
    void allowRemoteBinds(bool allow);
    // Refuses the function's calls or the variable's assignments from these
    // origins (ORIGIN_*; 0: none), with one error line; by default only a
    // remote client is refused, what is not CVAR_REMOTE or is CVAR_LOCAL.
    void refuseOrigins(const char* name, unsigned origins);
    static unsigned commandOrigins(); // every ORIGIN_* of the command running now
    // The keys that stay the host's while the console is open, with any
    // modifiers; {ConsoleKey::Escape} until set. {} leaves the host none but
    // the releases; ConsoleKey::Other keeps every key with no name of its own.
    void setHostKeys(std::vector<ConsoleKey> keys);
    bool textEvent(unsigned int codepoint);       // typed text, one code point (Latin-1 is typed)
    // Typed bytes, as a terminal reads them: UTF-8 text gathers a character's
    // bytes across calls, else each byte is one character. Never dropped: such
    // a backend's keys make no text. Control bytes come as keys. Taken while open.
    bool textEvent(const std::string& bytes);
    // Text the backend was handed as one paste (a terminal's bracketed paste,
    // its piped lines): as paste() takes it. Taken while open.
    bool pasteEvent(const std::string& text);
    // A backend whose input can end (a terminal): Ctrl-D on an empty line, with
    // no search under way, calls `ended` instead of deleting. None until set;
    // an empty function removes it.
    void setEndOfInput(std::function<void()> ended);
    // The pointer in window pixels, y from the top left, as window systems
    // report them (framebuffer pixels where those differ; the viewport
    // covering the window), while open. A plain left-button drag scrolls
    // (down shows older text; steps of one pixel are jitter); a plain click
    // with no move clears the selection. Extended mode: Shift with a drag
    // selects text from the press to the pointer, and a second press within
    // half a second and 4 pixels of the first selects the word under it.
    // Copy with Ctrl-Shift-C or Ctrl-Insert.
    bool pointerButton(int button, bool down, int x, int y, int modifiers); // 0 is the left one
    bool pointerMove(int x, int y); // true when it scrolled or moved a selection
    bool wheelEvent(double notches); // positive: older text; fractions add up; taken while open
    bool hasSelection() const;       // some text is selected
    std::string selectionText() const; // its lines oldest first, joined by '\n'; "" when none
    void clearSelection();
    void copy(); // the selection, or commandLine when there is none, to clipboard().set

    // HiDPI: the text is drawn at setFontSize's size times this scale (the
    // content scale, framebuffer pixels per window pixel); "console.font_size"
    // keeps the size at scale 1. Starts at 1; needs what setFontSize needs.
    void setDisplayScale(float scale);
    float displayScale() const;

    // Drawing: once per frame, after the scene, with the context current.
    void render();    // the renderer's viewport, the frame, the renderer; nothing while closed
    void drawLines(); // the prompt and the scrollback through the fixed-function renderer
    double height();  // band height in pixels, with the slide-in
    bool cursorOn();  // blink phase
    // Rebuilds the glyphs at this size (1 to 256, at display scale 1; drawn at
    // size times displayScale()); the band's rows follow. Needs the
    // context with the fixed-function renderer (its display lists). Extended mode:
    // 6 to 96, the range of the variable "console.font_size", which sets it too
    // from the next frame.
    void setFontSize(int pixels);
    // Extended mode: a font file whose glyphs stand in for characters the
    // console's face lacks, tried before the system's fallback faces (a web
    // page has no others), in the order added; kept for every later font size.
    // False when the file cannot be opened as a face.
    bool addFallbackFont(const std::string& path);
    // A host that destroys its GL context and makes a new one: releaseContext()
    // while the old context is still current (the console deletes its GL
    // objects), or with contextCurrent false once it is lost (a WebGL context:
    // the console only forgets them); then restoreContext() with the new one
    // current, which makes the renderer, the font's lists and textures anew.
    // Between the two the console makes no GL call and draws nothing. The
    // console never uses an object name it did not create in the current
    // context: restoreContext() without releaseContext() first forgets the
    // old objects as a lost context's. A host that calls neither is followed
    // too: at the next frame (or font change) the console sees that the
    // current context is not the one it built for, forgets the old objects,
    // makes them anew and says so once on standard error; with no context
    // current it draws nothing. No effect on a console without a GL renderer
    // of the library's.
    void releaseContext(bool contextCurrent = true);
    void restoreContext();

    // What the prompt row shows, for the renderers.
    std::string promptText() const;         // "] " and commandLine, without the cursor
    std::size_t promptCursorColumn() const; // characters of promptText() before the cursor;
                                            // with UTF-8 text, the cells they take
    bool scrollMarkerShown() const;         // extended mode, scrolled back: the marker row shows
    // Extended mode: while the line names a typed command (<vorlik/Command.h>),
    // its signature with the argument at the cursor marked, for a row above
    // the prompt; "" otherwise, and during a search of the history.
    std::string signatureRow() const;

    // The frame render() would draw now into this viewport (x, y, width, height),
    // with no GL call, every glyph resolved against atlas(). Moves the slide-in
    // and the blink on, as a drawn frame does, and writes the viewport's size
    // into the size cells. The frame stays valid until the console's lines,
    // prompt or font change.
    void buildFrame(const int viewport[4], ConsoleFrame* frame);
    const GlyphAtlas& atlas() const;      // the font's glyphs; see GlyphAtlas::generation
    ConsoleRenderer rendererKind() const; // the renderer drawing this console

private:
    struct Parts; // the parts the console wires: prompt, output, input, display
    // The constructors' common work: `own` is the host's renderer (kind Host) or null.
    Console(int* width, int* height, int fontSize, float overlayDefault, ConsoleRenderer renderer,
            Renderer* own);
    friend struct ConsoleTesting; // the library's tests and fuzzers only
    void catchUp();         // queued lines in, "console.log" applied: first in every input call
    void catchUpForFrame(); // the same, and "console.font_size": first in render
    void appendLine(ConsoleLine&& line); // on the console's thread: the scrollback, the log
    void addChannelLine(const char* text, int flags, int channel); // addLine, with a channel
    bool findKey(int action);                  // a KeyAction of the find row, carried out
    void findText(const std::string& typed);   // typed text goes to the find row
    void findStep(bool older, bool fromNewest); // the next match, scrolled into view
    void findRow(FrameInput* in) const;         // the find row and its marks in the frame
    bool findRowShown() const;                  // the find row stands in the prompt's row
    void enter();                        // Enter: the history entry, then execute
    void setFeatures(const ConsoleFeatures& features); // the one place the switches change
    Layout rowLayout() const; // the geometry the rows take, for scrolling as for the frame
    void frameInput(const int viewport[4], FrameInput* in); // what a frame shows, asked now
    // Extended mode's binds (ConsoleBinds.cpp).
    void startBinds();                            // their commands, then "binds.cfg"
    void saveBinds();                             // "binds.cfg", when something changed
    bool boundKey(const std::string& key, int modifiers); // a closed console's press
    void releaseBound(const std::string& key);   // the '-' commands its press started
    bool keyRules(ConsoleKey key, int modifiers); // whose a key is, and what it does (KeyRules)

    bool ownsSizeCells;           // the size cells were allocated by the constructor
    std::function<void(const ConsoleLine&)> lineListener; // see setLineListener
    std::unique_ptr<Parts> parts; // never null
};

// Printing without a console pointer, from any thread at any time, also while
// a console is being constructed or destroyed: the line goes to the console
// gConsole points to, as Console::addLine and print would send it, or nowhere
// when there is none.
void consoleAddLine(const char* text, int flags);
// The name of a line's channel ("" for none), from any thread.
std::string lineChannel(const ConsoleLine& line);
void consolePrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The address of the remote client whose command is running now on the
// calling thread (inside Console::executeRemote), or null: a change callback
// may tell a remote change from a local one.
const char* remoteCommandPeer();

// Strips leading spaces from text and cuts it at the next space; returns it.
std::string firstWord(std::string& text);

// Registers "help", "exit" and "quit"; a name already registered keeps its
// registration. The constructor calls it after loading "cvar.ini". Demo
// functions such as "add" are the examples' own (examples/common).
void registerBuiltins();
// Classic mode: the help text of old. Extended mode: the host's help text
// (Console::setHelpText), how commands are written, and every command by name.
const char* helpFunction(std::vector<std::string>* args);
const char* exitFunction(std::vector<std::string>* args); // deletes gConsole and exits 0

} // namespace vorlik
