// The calling thread's time for a frame: the CPU time the thread that calls
// Console::render spends in it (laying out the frame, the renderer's calls,
// and whatever the GL driver does on that thread; glFinish's wait is not CPU
// time), at 800x600 on the offscreen contexts: GL 3.3 core and OpenGL ES 3.0
// with the shader renderer, the compatibility context with the
// fixed-function one. Each console draws 100 lines of 219 shown characters
// (the rows full), steady (nothing changes between frames):
//   classic_plain    classic mode;
//   extended_plain   extended mode, the lines without escapes;
//   extended_colour  extended mode, the same shown text with a colour escape
//                    every 8 characters.
// And with no GL (ConsoleRenderer::Headless), the frame laid out alone by
// Console::buildFrame: build_only/<the same three>.
// Counters: thread_us = the thread's CPU microseconds a frame; x_plain = this
// frame's thread time / extended_plain's on the same context; glyphs = glyphs
// in the frame (the same for all three).
#include "Bench.h"

#include "OffscreenGL.h"

#include <ctime>
#include <map>
#include <string>

namespace vorlik {
namespace bench {

namespace {

std::map<std::string, double> gThreadSeconds;

const int kViewport[4] = {0, 0, test::kWidth, test::kHeight};

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 219 shown characters; with escapes, a colour change every 8 of them.
std::string lineOf(int seed, bool escapes) {
    static const char kText[] = "The quick brown fox jumps over the lazy dog; "
                                "render.shadow.bias = 0.002500 (42 %) [ok] {#7} ";
    static const char* const kCodes[] = {"31", "1;32", "38;5;208", "38;2;90;160;255", "0", "96"};
    std::string s;
    for (int i = 0; i < 219; ++i) {
        if (escapes && i % 8 == 0)
            s += std::string("\x1b[") + kCodes[(i / 8 + seed) % 6] + "m";
        s += kText[(i + seed * 7) % (sizeof kText - 1)];
    }
    return s;
}

enum class Text { ClassicPlain, ExtendedPlain, ExtendedColour };

void callingThread(benchmark::State& state, test::ContextKind kind, ConsoleRenderer renderer,
                   Text text, const std::string& prefix) {
    Console* shared = gConsole;
    const bool headless = renderer == ConsoleRenderer::Headless;
    if (!headless && !test::makeOffscreenContextCurrent(kind)) {
        state.SkipWithError("no such context");
        return;
    }
    glViewport(0, 0, test::kWidth, test::kHeight);
    Console* c = new Console(nullptr, nullptr, 12, 0.75f, renderer);
    if (text != Text::ClassicPlain)
        c->enableExtendedMode();
    advanceClock(10.0); // the slide-in is over
    c->scrollback.clear();
    c->commandLine = "render.shadow.bias = 0.0025";
    for (int i = 0; i < 100; ++i)
        c->addLine(lineOf(i, text == Text::ExtendedColour).c_str(), LINE_TEXT);
    ConsoleFrame built;
    const auto draw = [&] {
        if (headless) {
            c->buildFrame(kViewport, &built);
            benchmark::DoNotOptimize(built.glyphs.data());
            return;
        }
        c->render();
        glFinish();
    };
    draw(); // the first frame makes what later frames keep
    double spent = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        draw();
        spent += threadSeconds() - start;
    }
    const double perFrame = spent / static_cast<double>(state.iterations());
    const char* names[] = {"classic_plain", "extended_plain", "extended_colour"};
    gThreadSeconds[prefix + names[static_cast<int>(text)]] = perFrame;
    state.counters["thread_us"] = perFrame * 1e6;
    if (text == Text::ExtendedColour && gThreadSeconds.count(prefix + "extended_plain"))
        state.counters["x_plain"] = perFrame / gThreadSeconds[prefix + "extended_plain"];
    ConsoleFrame frame;
    c->buildFrame(kViewport, &frame);
    state.counters["glyphs"] = static_cast<double>(frame.glyphs.size());
    delete c;
    gConsole = shared;
    test::makeOffscreenContextCurrent(test::ContextKind::Compatibility);
}

} // namespace

void registerCallingThreadBenchmarks() {
    const struct {
        const char* name;
        test::ContextKind kind;
        ConsoleRenderer renderer;
    } kinds[] = {
        {"core/", test::ContextKind::Core, ConsoleRenderer::Shader},
        {"es/", test::ContextKind::ES, ConsoleRenderer::Shader},
        {"fixed_function/", test::ContextKind::Compatibility, ConsoleRenderer::FixedFunction},
        {"build_only/", test::ContextKind::Compatibility, ConsoleRenderer::Headless}};
    for (const auto& k : kinds) {
        const std::string prefix = std::string("thread/") + k.name;
        for (Text text : {Text::ClassicPlain, Text::ExtendedPlain, Text::ExtendedColour}) {
            const char* names[] = {"classic_plain", "extended_plain", "extended_colour"};
            const test::ContextKind kind = k.kind;
            const ConsoleRenderer renderer = k.renderer;
            benchmark::RegisterBenchmark(
                (prefix + names[static_cast<int>(text)]).c_str(),
                [=](benchmark::State& s) { callingThread(s, kind, renderer, text, prefix); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

} // namespace bench
} // namespace vorlik
