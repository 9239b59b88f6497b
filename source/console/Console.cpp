// The console object: construction and destruction, the feature switches,
// output and the scrollback, threads and the log. The console wires its
// parts (ConsoleParts.h); the work is theirs.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "language/NameRanking.h"
#include "language/ExtendedBuiltins.h"
#include "output/LineChannels.h"
#include "output/PrintQueue.h"
#include "registry/CVarInfo.h"

#include "text/TextRules.h"
#include "text/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace vorlik {

Console* gConsole = nullptr;

namespace {
const int kPrintBuffer = 1024; // print keeps at most 1023 characters
// How print's cut reads the text: with UTF-8 it backs off to a character
// boundary. Read by printing threads, written where the switches change.
// Null reads as bytes: constant-initialised, so a print from another file's
// static initialiser finds it set.
std::atomic<const TextRules*> gLineText{nullptr};
// Set by the console library before any console exists (see DisplayPart.h).
DisplayMaker gDisplayMaker = nullptr;

const TextRules& lineText() {
    const TextRules* text = gLineText.load();
    return text ? *text : byteText();
}
} // namespace

void setDisplayMaker(DisplayMaker maker) {
    gDisplayMaker = maker;
}

DisplayMaker displayMaker() {
    return gDisplayMaker;
}

ConsoleFeatures ConsoleFeatures::extendedMode() {
    ConsoleFeatures f;
    f.commandSeparators = f.extendedBuiltins = f.argumentCompletion = f.didYouMean = true;
    f.keyBindings = true;
    f.rankedMatching = true;
    f.namesIgnoreCase = f.commandEchoes = f.signatureHelp = true;
    f.historyFile = f.typedCase = f.ownVariables = f.scrollMarker = f.promptScroll = true;
    f.styledText = f.severityColors = f.displayFilters = true;
    f.longScrollback = f.wrappedRows = f.textSelection = f.scrollbackFind = true;
    f.utf8Text = true;
    f.unicodeGlyphs = true;
    return f;
}

ConsoleBase::ConsoleBase(Console* self) {
    gConsole = self;
}

ConsoleBase::~ConsoleBase() {
    gConsole = nullptr;
}

Console::Parts::Parts(Console& console)
    : output(&console, [&console](ConsoleLine&& line) { console.appendLine(std::move(line)); }),
      input(scrollView(console, *this), &features) {
    input.selection.setPointAt(pointAt(console, *this));
}

Console::Console(int* width, int* height, int fontSizeArg, float overlayDefault)
    : Console(width, height, fontSizeArg, overlayDefault, ConsoleRenderer::Automatic) {}

Console::Console(int* width, int* height, int fontSizeArg, float overlayDefault, Renderer* own)
    : Console(width, height, fontSizeArg, overlayDefault,
              own ? ConsoleRenderer::Host : ConsoleRenderer::Headless, own) {}

Console::Console(int* width, int* height, int fontSizeArg, float overlayDefault,
                 ConsoleRenderer rendererChoice)
    : Console(width, height, fontSizeArg, overlayDefault, rendererChoice, nullptr) {}

Console::Console(int* width, int* height, int fontSizeArg, float overlayDefault,
                 ConsoleRenderer rendererChoice, Renderer* own)
    : ConsoleBase(this), overlay(), open(true), sliding(true), windowWidth(width),
      windowHeight(height), fontSize(std::max(1, fontSizeArg)), font(nullptr), scrollOffset(0),
      historyIndex(0), ownsSizeCells(false), parts(new Parts(*this)) {
    printqueue::attach(this); // other threads' lines may wait for it from now on
    if (DisplayMaker make = displayMaker())
        parts->display.reset(make(*this, rendererChoice, own));
    if (!width || !height) {
        int viewport[4] = {0, 0, 0, 0};
        if (parts->display)
            parts->display->initialViewport(viewport);
        windowWidth = new int(viewport[2]);
        windowHeight = new int(viewport[3]);
        ownsSizeCells = true;
    }
    // A console that draws nothing (the core alone: a server, a terminal)
    // declares none of the variables that only say how to draw; its overlay
    // is a handle of its own, registered nowhere.
    if (parts->display)
        overlay.bind("console.overlay", overlayDefault);
    else
        overlay.value->f = overlayDefault;
    slideTimer.reset();
    blinkTimer.reset();
    if (parts->display)
        parts->display->start(); // the renderer, then the font at fontSize
    textColor = {1.0f, 1.0f, 0.25f, 1.0f};
    commandColor = {1.0f, 1.0f, 1.0f, 1.0f};
    functionColor = {0.25f, 1.0f, 0.25f, 1.0f};
    errorColor = {1.0f, 0.5f, 0.25f, 1.0f};
    // After binding "console.overlay", so a saved value replaces the default.
    if (const char* refused = loadCVarsReporting())
        addLine(refused, LINE_ERROR);
    registerBuiltins();
}

Console::~Console() {
    saveCVars(); // first, while every variable is alive
    saveBinds();
    forgetBinds(&parts->binds);
    // Lines other threads queued go in (and to the log); no more come.
    parts->output.finish();
    parts->prompt.saveHistory();
    gLineText = nullptr;
    scrollback.clear();
    commandLine.clear();
    savedLine.clear();
    // The font, then the renderer: its GL objects go while the host's context is current.
    parts->display.reset();
    if (ownsSizeCells) {
        delete windowWidth;
        delete windowHeight;
    }
    // overlay is destroyed next (its cell stays registered); ~ConsoleBase clears gConsole last.
}

void Console::setHelpText(const std::string& text) {
    parts->helpText = text;
}

const std::string& Console::helpText() const {
    return parts->helpText;
}

//-----------------------------------------------------------------------------
// Extended mode
//-----------------------------------------------------------------------------

void Console::enableExtendedMode() {
    if (parts->extendedStarted)
        return;
    parts->extendedStarted = true;
    setFeatures(ConsoleFeatures::extendedMode());
    // In this order: the history file, the console's own variables, then the
    // built-ins and "autoexec.cfg", which may use everything before it.
    if (const char* refused = parts->prompt.loadHistory())
        addLine(refused, LINE_ERROR);
    if (parts->features.ownVariables)
        parts->output.bindVariables(parts->display ? parts->display->baseFontSize() : fontSize,
                                    parts->display != nullptr);
    if (parts->features.displayFilters && parts->display)
        parts->output.bindFilterVariables(); // they choose the lines drawn
    if (parts->features.longScrollback)
        parts->output.useLongScrollback();
    // Binds and aliases are a window's: a console with no display (a server's
    // terminal) is open for good, so no bind would ever fire.
    if (parts->features.keyBindings && parts->display)
        startBinds(); // before "autoexec.cfg", which may bind keys
    if (parts->features.extendedBuiltins)
        startExtendedCommands(this, parts->language);
}

namespace {

LanguageSwitches languageSwitches(const ConsoleFeatures& features) {
    LanguageSwitches s;
    s.commandSeparators = features.commandSeparators;
    s.argumentCompletion = features.argumentCompletion;
    s.didYouMean = features.didYouMean;
    s.rankedMatching = features.rankedMatching;
    s.namesIgnoreCase = features.namesIgnoreCase;
    return s;
}

} // namespace

const ConsoleFeatures& Console::features() const {
    return parts->features;
}

// Each part is handed its own switches here, and nowhere else. One switch
// needs another: textSelection finds a selection's ends on the wrapped rows,
// so with wrappedRows off it selects nothing (extendedMode sets both).
void Console::setFeatures(const ConsoleFeatures& features) {
    const bool roomier = features.unicodeGlyphs && !parts->features.unicodeGlyphs;
    if (features.rankedMatching && !parts->features.rankedMatching)
        forgetNameUse(); // this console's ranking starts from no use
    parts->features = features;
    // Extended mode's characters join the atlas: it is made anew with room for them.
    if (parts->display)
        parts->display->useUnicodeGlyphs(features.unicodeGlyphs, roomier);
    parts->language.setSwitches(languageSwitches(features));
    parts->prompt.useHistoryFile(features.historyFile);
    parts->prompt.keepTypedCase(features.typedCase);
    // UTF-8 or bytes: one way of reading the text for the prompt and print's cut.
    const TextRules& text = textRules(features.utf8Text);
    parts->prompt.setTextRules(text);
    gLineText = &text;
    parts->output.logWholeCommands(features.commandEchoes);
    parts->output.setPlainLog(features.styledText);
    parts->output.setLongScrollback(features.longScrollback, scrollback);
    extended = features.historyFile || features.commandSeparators || features.extendedBuiltins ||
               features.ownVariables;
}

void ConsoleTesting::setFeatures(Console& console, const ConsoleFeatures& features) {
    console.setFeatures(features);
}

//-----------------------------------------------------------------------------
// Output
//-----------------------------------------------------------------------------

void Console::addLine(const char* text, int flags) {
    addChannelLine(text, flags, 0);
}

void Console::addChannelLine(const char* text, int flags, int channel) {
    if (!onConsoleThread()) { // the console's thread takes it in its next call
        printqueue::push(this, text ? text : "", flags, channel);
        return;
    }
    if (printqueue::pending())
        parts->output.takeQueued(); // what other threads printed before this comes first
    appendLine(ConsoleLine{text ? text : "", flags, channel});
}

void Console::appendLine(ConsoleLine&& line) {
    if (parts->features.ownVariables)
        parts->output.applyLogVariable(); // "console.log = 1" logs its own result line
    // Every line enters here (printed, added, queued) and is repaired, but a
    // command's echoes: the hidden one is its history entry and keeps the
    // line's bytes, and the drawn one shows the same text.
    if (parts->features.utf8Text && !(line.flags & (LINE_COMMAND | LINE_ECHO)) &&
        !isValidUtf8(line.text))
        line.text = repairUtf8(line.text);
    parts->output.makeRoom(scrollback, line);
    scrollback.push_front(std::move(line));
    ++parts->linesAdded;
    if (scrollback.front().flags & LINE_COMMAND)
        parts->prompt.echoAdded(); // the history walk counts the echoes that have left
    parts->output.logLine(scrollback.front());
    if (lineListener)
        lineListener(scrollback.front());
    if (parts->remoteReply)
        (*parts->remoteReply)(scrollback.front());
}

void Console::setLineListener(std::function<void(const ConsoleLine& line)> listener) {
    lineListener = std::move(listener);
}

void Console::takeQueuedLines() {
    catchUp();
}

namespace {

// printf into the 1024-character buffer; the text is cut at 1023 characters.
void formatLine(char (&buffer)[kPrintBuffer], const char* format, va_list args) {
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0)
        buffer[0] = '\0';
    else if (length >= kPrintBuffer) // cut; with UTF-8 no character split in two
        buffer[lineText().cutLength(buffer, kPrintBuffer - 1)] = '\0';
}

} // namespace

#define VORLIK_FORMAT_LINE(buffer, format)                                                         \
    char buffer[kPrintBuffer];                                                                     \
    va_list args;                                                                                  \
    va_start(args, format);                                                                        \
    formatLine(buffer, format, args);                                                              \
    va_end(args)

void Console::print(const char* format, ...) {
    if (!format)
        return;
    VORLIK_FORMAT_LINE(buffer, format);
    addLine(buffer, LINE_TEXT);
}

void Console::printBoth(const char* format, ...) {
    if (!format)
        return;
    VORLIK_FORMAT_LINE(buffer, format);
    addLine(buffer, LINE_TEXT);
    // On the calling thread, at once, whichever thread that is: standard output
    // keeps each thread's order and loses nothing when the queue is full.
    std::fputs(buffer, stdout); // the line's text exactly; a "%" in it is not a directive
    std::fflush(stdout);
}

void Console::print(Severity severity, const char* format, ...) {
    if (!format)
        return;
    VORLIK_FORMAT_LINE(buffer, format);
    addLine(buffer, severityFlags(severity));
}

void Console::print(ConsoleChannel channel, const char* format, ...) {
    if (!format)
        return;
    VORLIK_FORMAT_LINE(buffer, format);
    addChannelLine(buffer, LINE_TEXT, channelNumber(channel.name ? channel.name : ""));
}

std::string lineChannel(const ConsoleLine& line) {
    return channelName(line.channel);
}

int Console::severityFlags(Severity severity) {
    switch (severity) {
    case Severity::Warning:
        return LINE_TEXT | LINE_WARNING;
    case Severity::Error:
        return LINE_TEXT | LINE_ERROR;
    default:
        return LINE_TEXT;
    }
}

void consolePrint(const char* format, ...) {
    if (!format)
        return;
    VORLIK_FORMAT_LINE(buffer, format);
    consoleAddLine(buffer, LINE_TEXT);
}

#undef VORLIK_FORMAT_LINE

void consoleAddLine(const char* text, int flags) {
    std::string line = text ? text : "";
    if (Console* own = printqueue::pushToAttached(line, flags))
        own->addLine(line.c_str(), flags);
}

//-----------------------------------------------------------------------------
// Threads and the log
//-----------------------------------------------------------------------------

void Console::catchUp() {
    if (printqueue::pending() && onConsoleThread())
        parts->output.takeQueued();
    if (parts->features.ownVariables)
        parts->output.applyLogVariable();
    parts->output.trim(scrollback); // "console.scrollback" may have been lowered
}

void Console::catchUpForFrame() {
    catchUp();
    int size = 0;
    if (parts->features.ownVariables && open && parts->output.takeFontSize(&size) && parts->display)
        parts->display->setFontSize(size);
}

void Console::setConsoleThread(std::thread::id thread) {
    parts->output.setThread(thread);
}

bool Console::onConsoleThread() const {
    return parts->output.onThread();
}

bool Console::setLogFile(bool on) {
    return parts->output.setLog(on);
}

} // namespace vorlik
