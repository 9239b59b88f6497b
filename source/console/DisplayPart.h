// What a console draws with: its font, glyph atlas, frame and renderer. The
// console itself needs none of it to run commands (a terminal or a server
// links the core alone); the console library (vorlik::console) supplies the
// one implementation, display/FrameDisplay, through setDisplayMaker. Internal
// to the library.
#pragma once

#include <vorlik/ConsoleFrame.h>
#include <vorlik/ConsoleTypes.h>

#include "layout/FrameInput.h"

#include <string>

namespace vorlik {

class Console;
class Renderer;

class DisplayPart {
public:
    virtual ~DisplayPart() = default;

    // Construction, in the console's order: the viewport the size cells start
    // from (read before anything else is made), then the renderer and the font.
    virtual void initialViewport(int viewport[4]) = 0;
    virtual void start() = 0;

    // Drawing: whether render() draws now (a host's renderer hears of every
    // frame, the library's draw only while the console is open).
    virtual bool canDraw(bool open) const = 0;
    virtual void viewport(int viewport[4]) = 0; // the renderer's; zeros when there is none
    // Builds the frame from `in` (the console's side of it) and draws it;
    // returns the frame built.
    virtual const ConsoleFrame& draw(FrameInput& in, const int viewport[4]) = 0;
    // The texts alone through the fixed-function renderer; false without one.
    virtual bool drawsLines() const = 0;
    virtual const ConsoleFrame& drawLines(FrameInput& in, const int viewport[4]) = 0;
    virtual void buildFrame(FrameInput& in, const int viewport[4], ConsoleFrame* frame) = 0;

    // The font.
    virtual const GlyphAtlas& atlas() const = 0;
    virtual void setFontSize(int pixels) = 0; // at display scale 1
    virtual int baseFontSize() const = 0;     // setFontSize's size, at display scale 1
    virtual void setDisplayScale(float scale) = 0;
    virtual float displayScale() const = 0;
    virtual bool addFallbackFont(const std::string& path) = 0;
    // Extended mode's characters: fonts made from now on have room for them;
    // rebuild, the font now is made anew so.
    virtual void useUnicodeGlyphs(bool on, bool rebuild) = 0;

    // The GL context.
    virtual void releaseContext(bool contextCurrent) = 0;
    virtual void restoreContext() = 0;
    virtual ConsoleRenderer rendererKind() const = 0;
};

// Makes the display of a console being constructed: `renderer` is the host's
// own (kind Host) or null.
using DisplayMaker = DisplayPart* (*)(Console& console, ConsoleRenderer kind, Renderer* renderer);
// The console library sets it before any console exists; null: consoles draw nothing.
void setDisplayMaker(DisplayMaker maker);
DisplayMaker displayMaker();

} // namespace vorlik
