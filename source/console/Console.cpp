// The console object: construction, destruction and the scrollback.
#include <vorlik/Console.h>

#include "GL.h"
#include "renderers/Renderer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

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
      historyIndex(0), ownsSizeCells(false) {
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
}

void Console::setFontSize(int pixels) {
    fontSize = std::max(1, pixels);
    delete font;
    font = new BitmapFont("Courier New", fontSize);
}

std::string Console::promptText() const {
    return "] " + commandLine;
}

std::size_t Console::promptCursorColumn() const {
    return 2 + commandLine.size() - std::min(cursorFromEnd, commandLine.size());
}

bool Console::scrollMarkerShown() const {
    return extended && scrollOffset > 0;
}

void Console::addLine(const char* text, int flags) {
    if (scrollback.size() >= kScrollbackLines)
        scrollback.pop_back();
    scrollback.push_front(ConsoleLine{text ? text : "", flags});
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
    std::fputs(buffer, stdout); // the line's text exactly; a "%" in it is not a directive
    std::fflush(stdout);
}

} // namespace vorlik
