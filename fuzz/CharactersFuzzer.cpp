// Characters: arbitrary bytes as extended mode's UTF-8 lines and prompt,
// drawn by the fixed-function renderer on the offscreen context and by the
// software renderer into pixels of its own, at viewport widths from 800 down
// to 0, scrolled, with the atlas growing by every character never drawn
// before. No sanitizer report and no GL error.
//
// Input: a viewport width and a scroll, then the text; the text also becomes
// scrollback lines, split at its NUL bytes.
#include "FuzzSupport.h"
#include "OffscreenGL.h"

#include "ConsoleParts.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <vector>

using namespace vorlik;

namespace {

Console* gSoftware = nullptr; // a second console, drawn by the software renderer

void features(Console* c) {
    ConsoleFeatures f;
    f.unicodeGlyphs = true;
    ConsoleTesting::setFeatures(*c, f);
}

void fill(Console& c, const std::string& text, int scroll) {
    c.scrollback.clear();
    std::size_t start = 0;
    do {
        std::size_t nul = text.find('\0', start);
        c.addLine(text.substr(start, nul == std::string::npos ? nul : nul - start).c_str(),
                  LINE_TEXT);
        start = nul == std::string::npos ? text.size() + 1 : nul + 1;
    } while (start <= text.size());
    c.scrollOffset = 0;
    c.scrollUp(scroll);
    c.commandLine = text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
    fuzz::startGL();
    fuzz::installClock();
    gSoftware = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    features(gSoftware);
    new Console(nullptr, nullptr, 12, 0.75f); // gConsole, the fixed-function renderer's
    features(gConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const int width = in.byte() * 4 % 804; // 0..800
    const int scroll = in.byte() * 8;
    const std::string text = in.rest();
    fuzz::gNow += 2.0; // past the slide-in

    Console& c = *gConsole;
    fill(c, text, scroll);
    glViewport(0, 0, width, 600);
    c.render();
    fuzz::checkGL("Console::render");
    c.commandLine.clear();

    fill(*gSoftware, text, scroll);
    static std::vector<std::uint8_t> pixels(static_cast<std::size_t>(800) * 600 * 4);
    SoftwareRenderer software;
    software.setTarget(pixels.data(), width, 600, 800 * 4, false);
    ConsoleFrame frame;
    const int viewport[4] = {0, 0, width, 600};
    gSoftware->buildFrame(viewport, &frame);
    software.draw(frame);
    gSoftware->commandLine.clear();
    return 0;
}
