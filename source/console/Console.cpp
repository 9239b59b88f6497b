// The console object: construction, destruction and the scrollback.
#include <vorlik/Console.h>

#include "CommandLine.h"
#include "ConsoleEditing.h"
#include "ConsoleOutput.h"
#include "GL.h"
#include "PrintQueue.h"
#include "renderers/Renderer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace vorlik {

Console* gConsole = nullptr;

namespace {
const std::size_t kScrollbackLines = 100;
const int kPrintBuffer = 1024; // print keeps at most 1023 characters
} // namespace

ConsoleBase::ConsoleBase(Console* self) {
    gConsole = self;
}

ConsoleBase::~ConsoleBase() {
    gConsole = nullptr;
}

Console::Console(int* width, int* height, int fontSizeArg, float overlayDefault)
    : Console(width, height, fontSizeArg, overlayDefault, ConsoleRenderer::Automatic) {}

Console::Console(int* width, int* height, int fontSizeArg, float overlayDefault,
                 ConsoleRenderer rendererChoice)
    : ConsoleBase(this), overlay(), open(true), sliding(true), windowWidth(width),
      windowHeight(height), fontSize(std::max(1, fontSizeArg)), font(nullptr), scrollOffset(0),
      historyIndex(0), ownsSizeCells(false), output(new ConsoleOutput(*this)),
      editing(new Editing) {
    printqueue::attach(this); // other threads' lines may wait for it from now on
    if (!width || !height) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        windowWidth = new int(viewport[2]);
        windowHeight = new int(viewport[3]);
        ownsSizeCells = true;
    }
    overlay.bind("console.overlay", overlayDefault);
    slideTimer.reset();
    blinkTimer.reset();
    renderer = renderers::chooseRenderer(rendererChoice);
    font = new BitmapFont("Courier New", fontSize);
    textColor = {1.0f, 1.0f, 0.25f, 1.0f};
    commandColor = {1.0f, 1.0f, 1.0f, 1.0f};
    functionColor = {0.25f, 1.0f, 0.25f, 1.0f};
    errorColor = {1.0f, 0.5f, 0.25f, 1.0f};
    loadCVars(); // after binding "console.overlay", so a saved value replaces the default
    registerBuiltins();
}

Console::~Console() {
    saveCVars(); // first, while every variable is alive
    // Lines other threads queued go in (and to the log); no more come.
    output->finish();
    editing->saveHistory(*this);
    scrollback.clear();
    commandLine.clear();
    savedLine.clear();
    delete font;
    delete renderer; // its GL objects go while the host's context is current
    if (ownsSizeCells) {
        delete windowWidth;
        delete windowHeight;
    }
    // overlay is destroyed next (its cell stays registered); ~ConsoleBase clears gConsole last.
}

void Console::enableExtendedMode() {
    if (extended)
        return;
    extended = true;
    editing->loadHistory();
    output->bindVariables();     // "console.log", "console.font_size"
    startExtendedCommands(this); // last: the built-ins, then "autoexec.cfg"
}

std::string Console::promptText() const {
    return editing->search.active() ? editing->search.prompt() : "] " + commandLine;
}

std::size_t Console::promptCursorColumn() const {
    if (editing->search.active())
        return editing->search.promptCursor();
    return 2 + commandLine.size() - std::min(cursorFromEnd, commandLine.size());
}

bool Console::scrollMarkerShown() const {
    return extended && scrollOffset > 0;
}

void Console::addLine(const char* text, int flags) {
    if (!onConsoleThread()) { // the console's thread takes it in its next call
        printqueue::push(this, text ? text : "", flags);
        return;
    }
    if (printqueue::pending())
        output->takeQueued(); // what other threads printed before this comes first
    appendLine(ConsoleLine{text ? text : "", flags});
}

void Console::appendLine(ConsoleLine&& line) {
    if (extended)
        output->applyLogVariable(); // "console.log = 1" logs its own result line
    if (scrollback.size() >= kScrollbackLines)
        scrollback.pop_back();
    scrollback.push_front(std::move(line));
    if (scrollback.front().flags & LINE_COMMAND)
        ++editing->echoes; // the history walk counts the echoes that have left
    if (output->log.isOpen())
        output->logLine(scrollback.front());
}

namespace {

// printf into the 1024-character buffer; the text is cut at 1023 characters.
void formatLine(char (&buffer)[kPrintBuffer], const char* format, va_list args) {
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0)
        buffer[0] = '\0';
}

} // namespace

void Console::print(const char* format, ...) {
    if (!format)
        return;
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    formatLine(buffer, format, args);
    va_end(args);
    addLine(buffer, LINE_TEXT);
}

void Console::printBoth(const char* format, ...) {
    if (!format)
        return;
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    formatLine(buffer, format, args);
    va_end(args);
    addLine(buffer, LINE_TEXT);
    // On the calling thread, at once, whichever thread that is: standard output
    // keeps each thread's order and loses nothing when the queue is full.
    std::fputs(buffer, stdout); // the line's text exactly; a "%" in it is not a directive
    std::fflush(stdout);
}

void consolePrint(const char* format, ...) {
    if (!format)
        return;
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    formatLine(buffer, format, args);
    va_end(args);
    consoleAddLine(buffer, LINE_TEXT);
}

} // namespace vorlik
