// The software renderer: a frame into the caller's RGBA8 pixels, with the
// pixels the GL renderers give. It needs nothing but the public headers and
// its band blend (PixelLanes.cpp, the one loop worth lanes of its own), and
// shows that a renderer is one file against them.
//
// The arithmetic is the GL's on an 8-bit framebuffer as Mesa's llvmpipe does
// it, found by drawing every source, destination and alpha byte there and
// reading the framebuffer back:
//   - A colour component c in (0, 1) becomes round-half-even(256 * (c * 255/256)),
//     the product rounded to a float first. That is round(c * 255) except at
//     some halves: 0.3 is 76, not 77 (76.5 rounded to even); 0.5 is 128.
//   - The band blends each channel, alpha included, as s*a/255 + d*(255-a)/255
//     saturated, where x/255 of a product x is (x + (x >> 8) + 128) >> 8. That
//     is the nearest integer but for 24 of the 65,536 products of two bytes,
//     where it is one lower (191 * 253 / 255 = 189.502 gives 189).
//   - A glyph texel of coverage 128 or more is the glyph's colour, opaque.
// As a layer, the band's pixels take its colour and alpha as they are.
//
// Speed: the band is one colour, so its rows are written from a precomputed
// run of pixels or blended sixteen or 32 bytes at a time in SSE2, NEON or
// AVX2 lanes (PixelLanes.cpp); each glyph is clipped once to the target, the
// text box and the atlas, so its rows only test coverage; runs of glyphs
// share their colour's conversion.
#include <vorlik/Renderer.h>

#include "renderers/software/PixelLanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vorlik {

namespace {

std::uint8_t unorm8(float c) {
    if (!(c > 0.0f))
        return 0; // NaN too
    if (c >= 1.0f)
        return 255;
    const float scaled = c * (255.0f / 256.0f);                        // rounded to a float
    return static_cast<std::uint8_t>(std::nearbyint(scaled * 256.0f)); // exact, then to even
}

// a * b / 255 as llvmpipe's blending divides.
unsigned mul8(unsigned a, unsigned b) {
    const unsigned ab = a * b;
    return (ab + (ab >> 8) + 128) >> 8;
}

struct Rect {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Keeps the part of r inside a box of x, y, width, height.
inline Rect clip(Rect r, const int box[4]) {
    r.x0 = std::max(r.x0, box[0]);
    r.y0 = std::max(r.y0, box[1]);
    r.x1 = static_cast<int>(std::min<long long>(r.x1, static_cast<long long>(box[0]) + box[2]));
    r.y1 = static_cast<int>(std::min<long long>(r.y1, static_cast<long long>(box[1]) + box[3]));
    return r;
}

// A run of pixels of one colour, written a chunk at a time.
const int kChunk = 64; // pixels

void fillPixels(std::uint8_t* p, int count, const std::uint8_t colour[4]) {
    std::uint8_t chunk[kChunk * 4];
    for (int i = 0; i < kChunk; ++i)
        std::memcpy(chunk + i * 4, colour, 4);
    for (; count >= kChunk; count -= kChunk, p += sizeof chunk)
        std::memcpy(p, chunk, sizeof chunk);
    std::memcpy(p, chunk, static_cast<std::size_t>(count) * 4);
}

// A glyph's colour as a pixel. Runs of glyphs share one, and converting
// costs more than drawing a small glyph, so the last one is kept.
class LastColour {
public:
    std::uint32_t of(float r, float g, float b) {
        if (!known_ || r != r_ || g != g_ || b != b_) {
            const std::uint8_t colour[4] = {unorm8(r), unorm8(g), unorm8(b), 255};
            std::memcpy(&pixel_, colour, 4);
            r_ = r, g_ = g, b_ = b;
            known_ = true;
        }
        return pixel_;
    }

private:
    bool known_ = false;
    float r_ = 0, g_ = 0, b_ = 0;
    std::uint32_t pixel_ = 0;
};

} // namespace

void SoftwareRenderer::setTarget(std::uint8_t* pixels, int width, int height, int stride,
                                 bool topRowFirst, Mode mode) {
    mode_ = mode;
    const bool usable =
        pixels && width > 0 && height > 0 && stride >= static_cast<long long>(width) * 4;
    pixels_ = usable ? pixels : nullptr;
    width_ = usable ? width : 0;
    height_ = usable ? height : 0;
    stride_ = stride;
    topRowFirst_ = topRowFirst;
}

void SoftwareRenderer::viewport(int viewport[4]) {
    viewport[0] = viewport[1] = 0;
    viewport[2] = width_;
    viewport[3] = height_;
}

std::uint8_t* SoftwareRenderer::row(int y) const {
    const int r = topRowFirst_ ? height_ - 1 - y : y;
    return pixels_ + static_cast<std::ptrdiff_t>(r) * stride_;
}

void SoftwareRenderer::draw(const ConsoleFrame& frame) {
    if (!pixels_)
        return;
    if (!frame.drawn) {
        if (mode_ == Mode::Layer)
            clearLayer(); // a closed console is a transparent layer
        return;
    }
    blendBand(frame);
    if (frame.textShown)
        fillRects(frame);
    if (frame.textShown && frame.atlas)
        drawGlyphs(frame);
}

void SoftwareRenderer::clearLayer() {
    for (int y = 0; y < height_; ++y)
        std::memset(row(y), 0, static_cast<std::size_t>(width_) * 4);
}

void SoftwareRenderer::blendBand(const ConsoleFrame& f) {
    const int whole[4] = {0, 0, width_, height_};
    const Rect r =
        clip(clip({f.bandRect[0], f.bandRect[1], f.bandRect[2], f.bandRect[3]}, f.bandBox), whole);
    if (r.empty()) {
        if (mode_ == Mode::Layer)
            clearLayer();
        return;
    }
    const unsigned a = unorm8(f.bandColor[3]);
    const std::uint8_t colour[4] = {unorm8(f.bandColor[0]), unorm8(f.bandColor[1]),
                                    unorm8(f.bandColor[2]), static_cast<std::uint8_t>(a)};
    const int count = r.x1 - r.x0;
    if (mode_ == Mode::Layer) {
        // Each pixel written once: transparent around the band, its colour inside.
        const std::size_t left = static_cast<std::size_t>(r.x0) * 4;
        const std::size_t right = static_cast<std::size_t>(width_ - r.x1) * 4;
        for (int y = 0; y < height_; ++y) {
            std::uint8_t* p = row(y);
            if (y < r.y0 || y >= r.y1) {
                std::memset(p, 0, static_cast<std::size_t>(width_) * 4);
                continue;
            }
            std::memset(p, 0, left);
            fillPixels(p + left, count, colour);
            std::memset(p + static_cast<std::size_t>(r.x1) * 4, 0, right);
        }
        return;
    }
    std::uint8_t src[4];
    for (int c = 0; c < 4; ++c)
        src[c] = static_cast<std::uint8_t>(mul8(colour[c], a));
    for (int y = r.y0; y < r.y1; ++y)
        blendBandWide(row(y) + static_cast<std::ptrdiff_t>(r.x0) * 4, count, src,
                      static_cast<std::uint16_t>(255 - a));
}

// The fills under the text (a selection): opaque, inside the text box.
void SoftwareRenderer::fillRects(const ConsoleFrame& f) {
    const int whole[4] = {0, 0, width_, height_};
    for (const FrameRect& fill : f.rects) {
        const Rect r = clip(clip({fill.x0, fill.y0, fill.x1, fill.y1}, f.textBox), whole);
        if (r.empty())
            continue;
        const std::uint8_t colour[4] = {unorm8(fill.r), unorm8(fill.g), unorm8(fill.b), 255};
        for (int y = r.y0; y < r.y1; ++y)
            fillPixels(row(y) + static_cast<std::ptrdiff_t>(r.x0) * 4, r.x1 - r.x0, colour);
    }
}

void SoftwareRenderer::drawGlyphs(const ConsoleFrame& f) {
    const GlyphAtlas& atlas = *f.atlas;
    if (atlas.width <= 0 || atlas.height <= 0 ||
        atlas.pixels.size() < static_cast<std::size_t>(atlas.width) * atlas.height)
        return; // no images, or not as many as the atlas says
    const int whole[4] = {0, 0, width_, height_};
    const std::ptrdiff_t up = topRowFirst_ ? -stride_ : stride_; // from a window row to the next
    LastColour colours;
    for (const FrameGlyph& g : f.glyphs) {
        const Rect shown = clip(clip({g.x0, g.y0, g.x1, g.y1}, f.textBox), whole);
        // Only the pixels whose texels lie inside the atlas: its image's lower
        // left corner falls on window pixel (ax, ay).
        const long long ax = static_cast<long long>(g.x0) - g.u;
        const long long ay = static_cast<long long>(g.y0) - g.v;
        const long long x0 = std::max<long long>(shown.x0, ax);
        const long long y0 = std::max<long long>(shown.y0, ay);
        const long long x1 = std::min<long long>(shown.x1, ax + atlas.width);
        const long long y1 = std::min<long long>(shown.y1, ay + atlas.height);
        if (x1 <= x0 || y1 <= y0)
            continue;
        const std::uint32_t lit = colours.of(g.r, g.g, g.b);
        // Offsets, not pointers, step from row to row: the step after the
        // last row may point outside either image.
        std::size_t texel =
            static_cast<std::size_t>(y0 - ay) * atlas.width + static_cast<std::size_t>(x0 - ax);
        std::ptrdiff_t pixel = (row(static_cast<int>(y0)) - pixels_) + x0 * 4;
        const long long count = x1 - x0;
        for (long long y = y0; y < y1; ++y, texel += atlas.width, pixel += up) {
            const std::uint8_t* t = atlas.pixels.data() + texel;
            std::uint8_t* p = pixels_ + pixel;
            for (long long x = 0; x < count; ++x)
                if (t[x] >= 128)
                    std::memcpy(p + x * 4, &lit, 4);
        }
    }
}

} // namespace vorlik
