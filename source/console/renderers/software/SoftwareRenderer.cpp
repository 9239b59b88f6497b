// The software renderer: a frame into the caller's RGBA8 pixels, with the
// pixels the GL renderers give. It needs nothing but the public headers, and
// shows that a renderer is one file against them.
//
// The arithmetic is the GL's on an 8-bit framebuffer: a colour component c
// becomes round(c * 255); the band blends as round(s * a / 255) +
// round(d * (255 - a) / 255), saturated, on all four channels; a glyph texel
// of coverage 128 or more is the glyph's colour, opaque. As a layer, the
// band's pixels take its colour and alpha as they are.
#include <vorlik/Renderer.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorlik {

namespace {

std::uint8_t unorm8(float c) {
    if (!(c > 0.0f))
        return 0; // NaN too
    if (c >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

// a * b / 255, rounded to the nearest, for 8-bit a and b.
unsigned mul8(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

struct Rect {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Keeps the part of r inside a box of x, y, width, height.
Rect clip(Rect r, const int box[4]) {
    r.x0 = std::max(r.x0, box[0]);
    r.y0 = std::max(r.y0, box[1]);
    r.x1 = std::min<long long>(r.x1, static_cast<long long>(box[0]) + box[2]);
    r.y1 = std::min<long long>(r.y1, static_cast<long long>(box[1]) + box[3]);
    return r;
}

} // namespace

void SoftwareRenderer::setTarget(std::uint8_t* pixels, int width, int height, int stride,
                                 bool topRowFirst, Mode mode) {
    mode_ = mode;
    const bool usable = pixels && width > 0 && height > 0 && stride >= width * 4;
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
    if (mode_ == Mode::Layer)
        clearLayer(); // a closed console is a transparent layer
    if (!frame.drawn)
        return;
    blendBand(frame);
    if (frame.textShown && frame.atlas)
        drawGlyphs(frame);
}

void SoftwareRenderer::clearLayer() {
    for (int y = 0; y < height_; ++y)
        std::fill(row(y), row(y) + static_cast<std::ptrdiff_t>(width_) * 4, std::uint8_t(0));
}

void SoftwareRenderer::blendBand(const ConsoleFrame& f) {
    const int whole[4] = {0, 0, width_, height_};
    const Rect r = clip(clip({f.bandRect[0], f.bandRect[1], f.bandRect[2], f.bandRect[3]},
                             f.bandBox),
                        whole);
    if (r.empty())
        return;
    const unsigned a = unorm8(f.bandColor[3]);
    if (mode_ == Mode::Layer) {
        const std::uint8_t colour[4] = {unorm8(f.bandColor[0]), unorm8(f.bandColor[1]),
                                        unorm8(f.bandColor[2]), static_cast<std::uint8_t>(a)};
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                std::copy(colour, colour + 4, row(y) + static_cast<std::ptrdiff_t>(x) * 4);
        return;
    }
    const unsigned src[4] = {mul8(unorm8(f.bandColor[0]), a), mul8(unorm8(f.bandColor[1]), a),
                             mul8(unorm8(f.bandColor[2]), a), mul8(a, a)};
    const unsigned keep = 255 - a;
    for (int y = r.y0; y < r.y1; ++y) {
        std::uint8_t* p = row(y) + static_cast<std::ptrdiff_t>(r.x0) * 4;
        for (int x = r.x0; x < r.x1; ++x, p += 4)
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<std::uint8_t>(std::min(255u, src[c] + mul8(p[c], keep)));
    }
}

void SoftwareRenderer::drawGlyphs(const ConsoleFrame& f) {
    const GlyphAtlas& atlas = *f.atlas;
    const int whole[4] = {0, 0, width_, height_};
    for (const FrameGlyph& g : f.glyphs) {
        const Rect r = clip(clip({g.x0, g.y0, g.x1, g.y1}, f.textBox), whole);
        if (r.empty())
            continue;
        const std::uint8_t colour[4] = {unorm8(g.r), unorm8(g.g), unorm8(g.b), 255};
        for (int y = r.y0; y < r.y1; ++y) {
            const int v = g.v + (y - g.y0);
            if (v < 0 || v >= atlas.height)
                continue;
            const std::uint8_t* texels = atlas.pixels.data() +
                                         static_cast<std::size_t>(v) * atlas.width + g.u -
                                         g.x0;
            std::uint8_t* p = row(y);
            for (int x = r.x0; x < r.x1; ++x) {
                const int u = g.u + (x - g.x0);
                if (u >= 0 && u < atlas.width && texels[x] >= 128)
                    std::copy(colour, colour + 4, p + static_cast<std::ptrdiff_t>(x) * 4);
            }
        }
    }
}

} // namespace vorlik
