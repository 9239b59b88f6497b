/*
 * Works out in memory the window a console should draw and compares it, pixel by pixel, with what
 * the console does draw. renderAndExpect lays the scene colour, the band and then each text's lit
 * pixels into one array, and only afterwards clears and renders. That order matters: glyphMask
 * finds the lit pixels by drawing into the framebuffer itself, so the scene has to be cleared
 * afresh after the last mask. The fixture builds the console and deletes it through gConsole.
 */
#include "ExpectedFrame.h"

#include <cmath>
#include <cstdlib>

namespace vorlik {
namespace test {

const float kScene[3] = {0.2f, 0.4f, 0.6f};

namespace {
int byteOf(float c) {
    return static_cast<int>(std::lround(c * 255.0f));
}
} // namespace

Rgb sceneRgb() {
    return {byteOf(kScene[0]), byteOf(kScene[1]), byteOf(kScene[2])};
}

Rgb rgbOf(const ConsoleColor& c) {
    return {byteOf(c.r), byteOf(c.g), byteOf(c.b)};
}

// With blend 0.75, red is 0.8 * 0.75 + 0.2 * 0.25 = 0.65, which byteOf rounds from 165.75 to 166.
Rgb bandOver(float blend) {
    const float bg[3] = {0.8f, 0.2f, 0.3f};
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = byteOf(bg[i] * blend + kScene[i] * (1.0f - blend));
    return {out[0], out[1], out[2]};
}

bool nearRgb(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

void clearToScene() {
    glClearColor(kScene[0], kScene[1], kScene[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<std::pair<int, int>> glyphMask(BitmapFont* font, const std::string& text) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kWidth, 0.0, kHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    // Drawing at (5, 100) rather than (0, 0) keeps pixels a little left of or below the origin
    // inside the window; the offset is taken off again when the pixels are collected.
    printRasterPos(font, 5, 100, text);
    Pixels p;
    // printRasterPos leaves the depth test on and the list base moved, so both are reset here.
    glDisable(GL_DEPTH_TEST);
    glListBase(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (p.lit(x, y))
                lit.push_back({x - 5, y - 100});
    return lit;
}

void renderAndExpect(Console* console, const ExpectedFrame& f) {
    std::vector<Rgb> want(static_cast<std::size_t>(kWidth) * kHeight, sceneRgb());
    const Rgb band = bandOver(f.blend);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (f.band.contains(x, y))
                want[y * kWidth + x] = band;
    for (const ExpectedText& t : f.texts)
        for (auto [dx, dy] : glyphMask(console->font, t.text)) {
            const int x = t.x + dx, y = t.y + dy;
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight && f.textBox.contains(x, y))
                want[y * kWidth + x] = t.colour;
        }
    clearToScene();
    console->render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Pixels p;
    // Counts every mismatch, but prints only the first five.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!nearRgb(p.at(x, y), want[y * kWidth + x]) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << p.at(x, y)
                              << ", expected " << want[y * kWidth + x];
    EXPECT_EQ(wrong, 0) << "pixels that differ from the expected frame";
}

void ConsoleGLTest::SetUp() {
    GLTest::SetUp();
    if (HasFatalFailure())
        return;
    new Console(nullptr, nullptr, 12, 0.75f);
}

void ConsoleGLTest::TearDown() {
    delete gConsole;
    glViewport(0, 0, kWidth, kHeight);
    GLTest::TearDown();
}

} // namespace test
} // namespace vorlik
