// vorlik: the console's basic types, ahead of its API: a scrollback line and
// its flags, severities, keys and modifiers, the clipboard, colours, the
// switches of extended mode and the choice of renderer. The parts of the
// library, the backends and the renderers include this header, never the
// console's own.
//
// Index
//   - ConsoleLine, LINE_*   one scrollback line and its flags
//   - Severity              how serious a printed line is
//   - ConsoleKey, KEYMOD_*  the keys a backend passes, and their modifiers
//   - ConsoleClipboard      the system clipboard, as a backend reaches it
//   - ConsoleColor          a colour of the console's text
//   - ConsoleFeatures       the switches of extended mode
//   - ConsoleRenderer       which renderer draws the console, or none
#pragma once

#include <functional>
#include <string>

namespace vorlik {

//-----------------------------------------------------------------------------
// Lines and colours
//-----------------------------------------------------------------------------

enum : int {
    LINE_TEXT = 1,     // ordinary output
    LINE_COMMAND = 2,  // echo of an executed command; the history reads these
    LINE_HIDDEN = 4,   // kept, never drawn, takes no row
    LINE_FUNCTION = 8, // drawn in functionColor (tested before LINE_ERROR)
    LINE_ERROR = 16,   // drawn in errorColor
    LINE_ECHO = 32,    // extended mode: "] " and an executed command as drawn, in commandColor;
                       // the history reads the LINE_COMMAND line before it, never this one
    LINE_WARNING = 64, // extended mode: drawn in warningColor (FUNCTION and ERROR come first)
};

// How serious a line printed from code is (Console::print(Severity, ...)).
enum class Severity : int {
    Info = 0,    // LINE_TEXT
    Warning = 1, // LINE_TEXT | LINE_WARNING
    Error = 2,   // LINE_TEXT | LINE_ERROR
};

struct ConsoleLine {
    std::string text; // as passed in: may be empty, may hold newlines
    int flags;        // LINE_* bits
    int channel = 0;  // 0: none; else the number of a channel's name (lineChannel)
};

// The channel a printed line belongs to: Console::print(ConsoleChannel{"net"}, ...).
// A name is any text without spaces or commas; "" is no channel.
struct ConsoleChannel {
    const char* name;
};

// Keys that are not typed characters, for processKey(ConsoleKey, int). A letter
// with Ctrl or Alt is its lower-case character: ConsoleKey('w') with KEYMOD_CTRL
// is Ctrl-W. Backspace, Tab and Enter with no modifier mean what processKey(char)
// gives them.
// keyEvent takes every key a backend sees: the values 32 to 126 are the keys
// that type that character (a letter as the layout prints it, in lower case),
// Toggle is the key left of 1 (by its position, whatever it prints), Modifier
// a modifier key alone, Other any key with no name here. Whose each key is
// (the host's or the console's) is said at Console::keyEvent.
enum class ConsoleKey : int {
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Left = 256,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    WheelUp,   // one notch of the wheel
    WheelDown, // likewise
    Toggle,    // keyEvent only: the key left of 1
    Other,     // keyEvent only: any key with no name here (F1, Print, a media key)
    Modifier,  // keyEvent only: Shift, Ctrl, Alt or Super alone, either side
    F3,        // keyEvent only: the next match of the find row (with Shift the previous)
};

enum : int { // modifier bits of processKey(ConsoleKey, int) and keyEvent
    KEYMOD_SHIFT = 1,
    KEYMOD_CTRL = 2,
    KEYMOD_ALT = 4,
    KEYMOD_REPEAT = 8,   // keyEvent only: the key is held and repeating
    KEYMOD_RELEASE = 16, // keyEvent only: the key went up; always the host's
};

enum : unsigned { // where a command came from (Console::refuseOrigins, commandOrigins)
    ORIGIN_TYPED = 1,  // the prompt, or the host's own calls
    ORIGIN_BIND = 2,   // a key's bind (extended mode)
    ORIGIN_ALIAS = 4,  // an alias (extended mode)
    ORIGIN_SCRIPT = 8, // a script run by exec, "autoexec.cfg"
    ORIGIN_REMOTE = 16, // a remote client
};

// The system clipboard, as a backend or host reaches it. Either function may
// be empty: nothing is pasted, or nothing copied.
struct ConsoleClipboard {
    std::function<std::string()> get;            // the clipboard's text ("" when empty)
    std::function<void(const std::string&)> set; // puts text on the clipboard
};

struct ConsoleColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f; // only r, g, b are drawn
};

//-----------------------------------------------------------------------------
// Features and the renderer choice
//-----------------------------------------------------------------------------

// What extended mode turns on, one switch a feature; the console hands each
// part its own where the switches are set. All off is classic mode, byte for
// byte: the same lines, pixels and "cvar.ini". Console::enableExtendedMode
// sets them all. A switch that needs another says so below.
struct ConsoleFeatures {
    // The command language.
    bool commandSeparators = false;  // ';' between commands; '=' found outside quotes
    bool extendedBuiltins = false;   // find, reset, toggle, echo, exec, cvarlist; autoexec.cfg
    bool argumentCompletion = false; // Tab completes the arguments of functions that say how
    bool didYouMean = false;         // Tab with no match names the nearest names
    bool signatureHelp = false;      // a row above the prompt shows the typed command's signature
    bool rankedMatching = false;     // Tab also matches word starts, substrings and (from the
                                     //   third character) subsequences, best and latest used first
    bool keyBindings = false;        // bind, +/- commands, alias; "binds.cfg"
    bool namesIgnoreCase = false;    // names match in any ASCII case (an exact match wins)
    bool commandEchoes = false;      // each executed line is drawn and logged as "] LINE"
    // The prompt.
    bool historyFile = false; // commands kept in "console_history.txt"; Up and Ctrl-R reach them
    bool typedCase = false;   // typed capitals stay capitals
    // Text. UTF-8 throughout: the prompt edits whole characters and counts
    // cells (a wide character two, a combining mark none); bad bytes typed,
    // pasted or in a printed or added line become U+FFFD (a command's echoes
    // keep its bytes as executed); print's cut at 1023 bytes never splits a character.
    bool utf8Text = false;
    // The output.
    bool ownVariables = false; // "console.log" and "console.font_size" (6 to 96 pixels)
    // The frame.
    bool scrollMarker = false; // a marker row while the text is scrolled back
    bool promptScroll = false; // a line wider than the row moves sideways to keep the cursor in view
    // Colours and filters.
    bool styledText = false;     // SGR colour escapes in lines draw as colours and take no
                                 //   cells; the log keeps the text without them
    bool severityColors = false; // LINE_WARNING lines in warningColor
    bool displayFilters = false; // "console.filter_severity" and "console.filter" pick the lines shown
    // "console.scrollback" lines (10,000) and at most 64 MiB of text, not 100 lines
    bool longScrollback = false;
    // Rows wrap at white space and a line that fits takes one row; while
    // scrolled back the prompt keeps its row and the marker takes the next;
    // drags, pages and the wheel stop with the oldest line in the top row.
    bool wrappedRows = false;
    // Shift with a left drag, or a double click, selects text (drawn inverted).
    // Needs wrappedRows: a selection's ends are points on the wrapped rows.
    // Without it a press selects nothing, and Shift with a drag still neither
    // scrolls nor selects.
    bool textSelection = false;
    // Ctrl-F opens a find row: matches in the scrollback marked where they
    // stand, Enter or F3 the next older one (with Shift the newer), Escape
    // closes it. Needs wrappedRows: a match is found on the wrapped rows.
    bool scrollbackFind = false;
    // Characters.
    bool unicodeGlyphs = false; // text is UTF-8: any character a face has is drawn, on a grid
                                //   where wide characters take two cells and marks none

    static ConsoleFeatures extendedMode(); // every switch on
};

// Which renderer draws the console. Automatic picks from the current context:
// the fixed-function renderer on a compatibility context, the shader renderer
// on a core-profile or OpenGL ES context. Headless: no GL at all; the host
// builds frames (Console::buildFrame) and draws them itself, or only types at
// the console (a dedicated server). Host: the host's own Renderer object.
// (Not "None": X11's headers define that name as a macro.)
enum class ConsoleRenderer { Automatic, FixedFunction, Shader, Headless, Host };

} // namespace vorlik
