// vorlik: display services: stopwatch, bitmap font and its two text routines.
//
// Index
//   - Stopwatch            elapsed seconds with pause and resume
//   - setStopwatchClock    replace the time source (tests set the time instead of sleeping)
//   - BitmapFont           96 glyph display lists, characters 32..127
//   - printWindowPos       text at a window pixel, whatever the matrices and viewport
//   - printRasterPos       text at a point taken through the current matrices
//
// Everything here needs the GL context current on the calling thread, except
// the stopwatch. Single-threaded.
#pragma once

#include <cstdint>
#include <string>

namespace vorlik {

//-----------------------------------------------------------------------------
// Stopwatch
//-----------------------------------------------------------------------------

// A moment in seconds. Only differences of moments mean anything.
using StopwatchClock = double (*)();

void setStopwatchClock(StopwatchClock clock); // null restores the platform's monotonic clock
double stopwatchNow();                        // the moment every stopwatch reads

class Stopwatch {
public:
    std::int32_t fresh = 1; // 1 until the first reset or reading
    double startTime = 0.0; // counting starts here; moved forward by each pause
    double pauseTime = 0.0; // when the current pause began
    bool paused = false;

    void reset();     // running, counting from now (resumes first when paused)
    double elapsed(); // seconds counted; 0.0 exactly on the first call of a fresh stopwatch
    void pause();     // no effect when already paused
    void resume();    // no effect when running
};

//-----------------------------------------------------------------------------
// Bitmap font
//-----------------------------------------------------------------------------

struct GlyphImages; // the glyphs' images (internal)

// List listBase + (c - 32) draws character c at the raster position and moves
// the position by the glyph's advance. Built from a bold monospace face of
// `size` pixels; when no face can be loaded the lists exist and draw nothing
// (one line on standard error says so). The lists are deleted with the font.
// On a context without display lists (GL core profile, OpenGL ES) the font
// makes none, makes no GL call, and holds only the images.
class BitmapFont {
public:
    std::uint32_t listBase; // first of 96 consecutive display lists; 0 when there are none
    GlyphImages* images;    // owned: the glyphs' images; null when the glyph source gives none

    BitmapFont(const std::string& face, int size); // needs a current GL context
    // displayLists false: the images only, with no GL call, and no context needed.
    BitmapFont(const std::string& face, int size, bool displayLists);
    // A copy of these images (null: none), and lists made from them when
    // displayLists is true (then needs the context).
    BitmapFont(const GlyphImages* images, bool displayLists);
    ~BitmapFont(); // deletes the lists (needs the context when there are lists)
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
};

// Both routines disable the depth test while drawing and leave it enabled.
// Bytes outside 32..127 draw nothing and do not move the raster position.
// The format forms draw at most 255 characters and touch nothing for a null
// format; the string forms draw the whole string literally ("%" is a percent sign).

// Text starting one pixel left of and below window pixel (x, y). The raster
// position is valid even outside the viewport. Saves and restores everything
// it changes, list base included.
void printWindowPos(BitmapFont* font, int x, int y, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
void printWindowPos(BitmapFont* font, int x, int y, const std::string& text);

// Text at (x, y) through the current modelview and projection; a point outside
// the clip volume draws nothing. Leaves the list base at listBase - 32.
void printRasterPos(BitmapFont* font, int x, int y, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
void printRasterPos(BitmapFont* font, int x, int y, const std::string& text);

} // namespace vorlik
