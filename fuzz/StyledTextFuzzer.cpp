// Colour escapes: any bytes read into shown text and runs, which must cover
// the shown text exactly, and the same bytes as scrollback lines of a console
// in extended mode, laid out at any viewport width and drawn by the software
// renderer. No sanitizer report, and the reading's own rules hold.
//
// Input: a viewport width, a scroll and a severity filter, then the text; the
// text also becomes scrollback lines, split at its NUL bytes.
#include "FuzzSupport.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include "output/StyledText.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vorlik;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "vorlik fuzz: %s\n", what);
        std::abort();
    }
}

void checkReading(const std::string& text) {
    const StyledText s = parseStyled(text);
    check(s.text.size() <= text.size(), "the shown text is no longer than the text");
    check(s.text.find('\x1b') == std::string::npos, "no ESC shows");
    check(plainText(text) == s.text, "plainText is the shown text");
    check(hasEscape(text) || s.text == text, "text without ESC shows as it is");
    std::size_t covered = 0;
    for (std::size_t i = 0; i < s.runs.size(); ++i) {
        const StyledRun& run = s.runs[i];
        check(run.begin == covered && run.length > 0, "runs cover the shown text in order");
        covered += run.length;
        for (float c : {run.r, run.g, run.b})
            check(c >= 0.0f && c <= 1.0f, "colours are within 0..1");
        if (i > 0) {
            const StyledRun& before = s.runs[i - 1];
            check(before.lineColor != run.lineColor ||
                      (!run.lineColor &&
                       (before.r != run.r || before.g != run.g || before.b != run.b)),
                  "neighbouring runs differ in colour");
        }
    }
    check(covered == s.text.size(), "runs cover the shown text");
}

// A short window: the band's blending is most of a frame's cost.
const int kHeight = 120;
std::vector<std::uint8_t> gPixels(static_cast<std::size_t>(800) * kHeight * 4);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
    fuzz::installClock();
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->enableExtendedMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const int width = in.byte() * 4 % 804; // 0..800
    const int scroll = in.byte() * 8;
    const std::uint8_t filter = in.byte();
    const std::string text = in.rest();
    checkReading(text);

    gConsole->scrollback.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\0') {
            const std::string line = text.substr(start, i - start);
            gConsole->addLine(line.c_str(), filter & 4 ? LINE_TEXT | LINE_WARNING : LINE_TEXT);
            start = i + 1;
        }
    if (TrieNode* leaf = gCVarTrie.findLeaf("console.filter_severity"))
        cvarSetFromText(leaf->cvar, std::to_string(filter % 3));
    if (TrieNode* leaf = gCVarTrie.findLeaf("console.filter"))
        cvarSetFromText(leaf->cvar, filter & 8 ? text.substr(0, 3) : "");
    gConsole->scrollOffset = scroll;
    fuzz::gNow += 2.0; // settled
    const int viewport[4] = {0, 0, width, kHeight};
    ConsoleFrame frame;
    gConsole->buildFrame(viewport, &frame);
    SoftwareRenderer software;
    software.setTarget(gPixels.data(), 800, kHeight, 800 * 4, false);
    software.draw(frame);
    return 0;
}
