// The platform-neutral half of the GL test fixture: pixels read back and the
// GLTest fixture. The context itself comes from OffscreenGL_egl.cpp (Linux)
// or OffscreenGL_wgl.cpp (Windows).
#include "OffscreenGL.h"

#include <algorithm>
#include <ostream>

namespace vorlik {
namespace test {

const char* nameOf(ContextKind kind) {
    switch (kind) {
    case ContextKind::Core:
        return "core";
    case ContextKind::ES:
        return "ES";
    default:
        return "compatibility";
    }
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The buffer takes 800 * 600 * 4 = 1,920,000 bytes and is sized in the initialiser, before
// glReadPixels writes through its pointer.
Pixels::Pixels() : rgba(static_cast<std::size_t>(kWidth) * kHeight * 4) {
    glFinish();
    // Rows follow one another without padding, the layout that at() indexes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

Rgb Pixels::at(int x, int y) const {
    // No byte reads as -1, so a point outside never equals a real colour; lit() reports it as lit
    // and bounds() as different from the background.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return {-1, -1, -1};
    // For (400, 300) the offset is (300 * 800 + 400) * 4 = 961600; the fourth byte, alpha, is
    // dropped.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2]};
}

// The limits x1 and y1 are exclusive but the box returned is inclusive. When nothing differs the
// four outputs are left unwritten, so check the result first.
bool Pixels::bounds(Rgb background, int x0, int y0, int x1, int y1, int* minX, int* minY, int* maxX,
                    int* maxY) const {
    bool any = false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (at(x, y) == background)
                continue;
            if (!any) {
                *minX = *maxX = x;
                *minY = *maxY = y;
                any = true;
            }
            *minX = std::min(*minX, x);
            *maxX = std::max(*maxX, x);
            *minY = std::min(*minY, y);
            *maxY = std::max(*maxY, y);
        }
    return any;
}

void GLTest::SetUp() {
    TempDirTest::SetUp();
    ASSERT_TRUE(makeOffscreenContextCurrent()) << "no offscreen GL context";
    // The context outlives a single test, so errors left in it are drained here; TearDown then
    // reports only what came after.
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, kWidth, kHeight);
    glScissor(0, 0, kWidth, kHeight);
    // glClear obeys the scissor rectangle, so the test goes off before the clear below.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ZERO);
    glListBase(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLTest::TearDown() {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    TempDirTest::TearDown();
}

void GLTest::ortho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kWidth, 0.0, kHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace test
} // namespace vorlik
