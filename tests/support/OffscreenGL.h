// The offscreen GL contexts of the tests: EGL on Mesa's surfaceless platform,
// each with its own 800x600 pbuffer: desktop OpenGL in the compatibility
// profile (the default), GL 3.3 in the core profile, and OpenGL ES 3.0. No
// display server.
#pragma once

#include "TestSupport.h"

#include "platform/GL.h"

#include <cstdint>
#include <vector>

namespace vorlik {
namespace test {

enum class ContextKind { Compatibility, Core, ES };
const char* nameOf(ContextKind kind); // "compatibility", "core", "ES"

// Each kind is made once per process and made current on every call; true
// when that context is current.
bool makeOffscreenContextCurrent(ContextKind kind = ContextKind::Compatibility);

// A context of the kind with a pbuffer of its own, made and current for as
// long as it lives, destroyed with it; afterwards no context is current. Its
// object names start afresh, as those of a host's new context do. Windows:
// never ok.
class OwnOffscreenContext {
public:
    explicit OwnOffscreenContext(ContextKind kind);
    ~OwnOffscreenContext();
    OwnOffscreenContext(const OwnOffscreenContext&) = delete;
    OwnOffscreenContext& operator=(const OwnOffscreenContext&) = delete;
    bool ok() const { return context != nullptr; }

private:
    void* surface = nullptr;
    void* context = nullptr;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

// The framebuffer, read back: pixel (x, y) with the origin at the bottom left.
class Pixels {
public:
    Pixels(); // reads the whole 800x600 colour buffer now
    Rgb at(int x, int y) const;
    bool lit(int x, int y) const {
        Rgb c = at(x, y);
        return c.r || c.g || c.b;
    }
    // The box of pixels that differ from `background` within [x0,x1) x [y0,y1);
    // false when there are none.
    bool bounds(Rgb background, int x0, int y0, int x1, int y1, int* minX, int* minY, int* maxX,
                int* maxY) const;
    const std::vector<std::uint8_t>& data() const { return rgba; }

private:
    std::vector<std::uint8_t> rgba;
};

// A test on the offscreen context with every piece of state a test may change
// set back to GL's defaults, an 800x600 viewport, identity matrices and a black
// colour buffer. Also a fresh temporary working directory.
class GLTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void ortho(); // one unit per pixel, origin at the bottom left
};

} // namespace test
} // namespace vorlik
