// The console's frame, laid out with no GL call. Internal to the library:
// the console gathers what the frame shows (FrameInput) and the display hands it here.
#pragma once

#include <vorlik/ConsoleTypes.h>
#include <vorlik/ConsoleFrame.h>

#include "layout/FrameInput.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlik {

// The glyphs of the last frame's texts, kept so that a text that comes back
// at the same place, in the same colour, with the same bytes, against the
// same atlas, takes them as they were instead of being placed again. Texts
// are matched by their order in the frame, which a steady frame keeps. Only
// texts of bytes below 0x80 are kept: extended mode's other characters must
// be asked of the font every frame, which keeps them in a full atlas.
class KeptGlyphs {
public:
    // True, with the glyphs appended to *out, when text number `index` of
    // this frame is the one kept there.
    bool take(std::size_t index, const FrameText& t, float x, float y,
              std::vector<FrameGlyph>* out) const;
    void keep(std::size_t index, const FrameText& t, float x, float y, const FrameGlyph* glyphs,
              std::size_t count);
    // Once a frame, before its texts: what every kept text was placed against.
    void startFrame(const GlyphAtlas* atlas, bool cells, const int viewport[4]);

private:
    struct Text {
        std::string bytes;
        float x = 0, y = 0, r = 0, g = 0, b = 0;
        std::vector<FrameGlyph> glyphs;
        bool valid = false;
    };
    bool same(const Text& k, const FrameText& t, float x, float y) const;
    std::vector<Text> texts_;
    const GlyphAtlas* atlas_ = nullptr;
    std::uint64_t generation_ = 0;
    bool cells_ = false;
    int viewport_[4] = {0, 0, 0, 0};
};

// Lays out the frame for this viewport, reusing the frame's buffers.
void buildConsoleFrame(const FrameInput& in, const int viewport[4], ConsoleFrame* frame);

} // namespace vorlik
