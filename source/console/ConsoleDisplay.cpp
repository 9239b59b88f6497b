// The console's display operations in the core: the band's height and the
// blink, the prompt row, what a frame shows, gathered for the display part
// (DisplayPart.h), and the font and context operations handed to it. Without
// the console library (a program that links the core alone) there is no
// display part, and they do nothing. Drawing itself is ConsoleDrawing.cpp's.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "layout/BandMotion.h"
#include "language/TypedCommand.h"
#include "layout/Layout.h"

#include <algorithm>

namespace vorlik {

double Console::height() {
    return slideHeight(slideTimer, sliding, *windowHeight, overlay.getFloat());
}

bool Console::cursorOn() {
    return blinkOn(blinkTimer);
}

//-----------------------------------------------------------------------------
// The prompt row
//-----------------------------------------------------------------------------

namespace {
const char* const kFindHead = "find: ";
} // namespace

// The find row, while it is open, stands in the prompt's row: every backend
// that shows the prompt shows it, with its cursor after the text.
bool Console::findRowShown() const {
    return parts->features.wrappedRows && parts->find.isOpen();
}

std::string Console::promptText() const {
    if (findRowShown())
        return kFindHead + parts->find.text();
    return parts->prompt.text(commandLine);
}

std::size_t Console::promptCursorColumn() const {
    if (findRowShown())
        return parts->prompt.columns(promptText());
    return parts->prompt.cursorColumn(commandLine, cursorFromEnd);
}

std::string Console::signatureRow() const {
    if (!parts->features.signatureHelp || parts->prompt.row(commandLine).head != "] ")
        return "";
    const std::size_t cursor = parts->prompt.cursorByte(commandLine, cursorFromEnd) - 2;
    return vorlik::signatureRow(commandLine, cursor, parts->features.namesIgnoreCase);
}

bool Console::scrollMarkerShown() const {
    return parts->features.scrollMarker && scrollOffset > 0;
}

//-----------------------------------------------------------------------------
// The frame
//-----------------------------------------------------------------------------

Layout Console::rowLayout() const {
    Layout layout{fontSize, *windowWidth, *windowHeight};
    layout.rowGap = Layout::rowGapAt(displayScale());
    layout.styledText = parts->features.styledText;
    layout.cells = parts->features.unicodeGlyphs;
    if (parts->features.displayFilters)
        layout.filter = parts->output.displayFilter();
    return layout;
}

// The find row stands in the prompt's row, its cursor after the text.
void Console::findRow(FrameInput* in) const {
    in->find = &parts->find;
    in->promptHead = kFindHead;
    in->promptLine = parts->find.text();
    in->promptColumn = in->promptHead.size() + parts->find.text().size();
}

// The viewport's size goes into the size cells first: the band's height reads it.
void Console::frameInput(const int viewport[4], FrameInput* in) {
    *windowWidth = viewport[2];
    *windowHeight = viewport[3];
    const ConsoleFeatures& on = parts->features;
    in->open = open;
    in->fontSize = fontSize;
    in->rowGap = Layout::rowGapAt(displayScale());
    in->scrollOffset = scrollOffset;
    in->scrollback = &scrollback;
    in->textColor = textColor;
    in->commandColor = commandColor;
    in->functionColor = functionColor;
    in->errorColor = errorColor;
    in->warningColor = warningColor;
    in->severityColors = on.severityColors;
    in->styledText = on.styledText;
    if (on.displayFilters)
        in->filter = parts->output.displayFilter();
    in->echoes = on.commandEchoes;
    Prompt::Row row = parts->prompt.row(commandLine);
    in->promptHead = std::move(row.head);
    in->promptLine = row.line;
    in->promptColumn = parts->prompt.cursorByte(commandLine, cursorFromEnd);
    in->promptCells = parts->prompt.utf8();
    in->marker = scrollMarkerShown();
    in->signature = signatureRow();
    in->promptScroll = on.promptScroll;
    if (on.wrappedRows) {
        in->rows = &parts->rows;
        in->linesAdded = parts->linesAdded;
        in->selection = parts->input.selection.span();
    }
    if (findRowShown())
        findRow(in);
    in->unicodeGlyphs = on.unicodeGlyphs;
    const bool drawn = open && viewport[2] > 0 && viewport[3] > 0;
    in->band = askBandTimes(
        drawn, [this] { return height(); }, [this] { return cursorOn(); });
}

const GlyphAtlas& Console::atlas() const {
    static const GlyphAtlas none; // the core alone has no font
    return parts->display ? parts->display->atlas() : none;
}

ConsoleRenderer Console::rendererKind() const {
    return parts->display ? parts->display->rendererKind() : ConsoleRenderer::Headless;
}

//-----------------------------------------------------------------------------
// The font and the GL context: the display's
//-----------------------------------------------------------------------------

void Console::setFontSize(int pixels) {
    if (parts->display)
        parts->display->setFontSize(parts->output.fontSizeApplied(pixels));
}

void Console::setDisplayScale(float scale) {
    if (parts->display)
        parts->display->setDisplayScale(scale);
}

float Console::displayScale() const {
    return parts->display ? parts->display->displayScale() : 1.0f;
}

bool Console::addFallbackFont(const std::string& path) {
    return parts->display && parts->display->addFallbackFont(path);
}

void Console::releaseContext(bool contextCurrent) {
    if (parts->display)
        parts->display->releaseContext(contextCurrent);
}

void Console::restoreContext() {
    if (parts->display)
        parts->display->restoreContext();
}

} // namespace vorlik
