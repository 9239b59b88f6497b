// The first draw of a character the atlas does not hold yet, in extended
// mode at 800x600 and 12 pixels: the frame with one new glyph in its newest
// line, every iteration a character never drawn before.
//   new_glyph/<source>/layout  the frame laid out with no GL (Console::buildFrame):
//       the glyph found in a face, rasterised and added to the atlas;
//   new_glyph/<source>/shader_core  the same frame drawn by the shader renderer
//       on the GL 3.3 core context, with glFinish: the new atlas rows uploaded too;
//   new_glyph/<source>/fixed_function  the same through the fixed-function
//       renderer's atlas texture on the compatibility context;
//   held_glyph/layout  the same frame once the glyph is held, for comparison.
// Sources: the console's own face (Cyrillic, Greek and more, from U+0400 up),
// a fallback face (CJK from U+4E00, Droid Sans Fallback where installed) and
// no face at all (plane 15's private use: the fallback search comes back empty,
// and U+FFFD is drawn).
// A console is made anew, untimed, whenever its atlas or its source runs out.
#include "Bench.h"

#include "OffscreenGL.h"
#include "ConsoleParts.h"

#include "text/Utf8.h"

#include <string>

namespace vorlik {
namespace bench {

namespace {

struct Source {
    const char* name;
    char32_t first, count;
};

const Source kSources[] = {
    {"own_face", 0x400, 0x100},     // Cyrillic
    {"fallback_face", 0x4E00, 0x5000},
    {"no_face", 0xF0000, 0xFFFD},
};

const int kViewport[4] = {0, 0, test::kWidth, test::kHeight};
const int kPerConsole = 1500; // new glyphs before a console is made anew

class GlyphConsole {
public:
    GlyphConsole(ConsoleRenderer renderer, test::ContextKind kind)
        : renderer(renderer), kind(kind), shared(gConsole) {}
    ~GlyphConsole() {
        delete console;
        gConsole = shared;
        test::makeOffscreenContextCurrent(test::ContextKind::Compatibility);
    }
    void renew() {
        delete console;
        if (renderer != ConsoleRenderer::None) {
            test::makeOffscreenContextCurrent(kind);
            glViewport(0, 0, test::kWidth, test::kHeight);
        }
        console = new Console(nullptr, nullptr, 12, 0.75f, renderer);
        ConsoleFeatures features;
        features.unicodeGlyphs = true;
        ConsoleTesting::setFeatures(*console, features);
        advanceClock(10.0);
        console->addLine("", LINE_TEXT);
        drawn = 0;
    }
    void draw(char32_t c) {
        std::string& line = console->scrollback[0].text;
        line = "a new glyph: ";
        appendUtf8(line, c);
        if (renderer == ConsoleRenderer::None) {
            console->buildFrame(kViewport, &frame);
        } else {
            console->render();
            glFinish();
        }
        ++drawn;
    }
    ConsoleRenderer renderer;
    test::ContextKind kind;
    Console* console = nullptr;
    ConsoleFrame frame;
    int drawn = 0;

private:
    Console* shared;
};

void newGlyph(benchmark::State& state, const Source& source, ConsoleRenderer renderer,
              test::ContextKind kind) {
    GlyphConsole c(renderer, kind);
    c.renew();
    char32_t next = source.first;
    for (auto _ : state) {
        if (c.drawn == kPerConsole || next == source.first + source.count) {
            state.PauseTiming();
            c.renew();
            if (next == source.first + source.count)
                next = source.first;
            state.ResumeTiming();
        }
        c.draw(next++);
    }
    state.counters["atlas_rows"] = c.console->atlas().height;
}

void heldGlyph(benchmark::State& state) {
    GlyphConsole c(ConsoleRenderer::None, test::ContextKind::Compatibility);
    c.renew();
    c.draw(0x4E00);
    for (auto _ : state)
        c.draw(0x4E00);
}

} // namespace

void registerGlyphBenchmarks() {
    for (const Source& s : kSources) {
        const std::string base = std::string("new_glyph/") + s.name;
        benchmark::RegisterBenchmark((base + "/layout").c_str(), [&s](benchmark::State& st) {
            newGlyph(st, s, ConsoleRenderer::None, test::ContextKind::Compatibility);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "/shader_core").c_str(), [&s](benchmark::State& st) {
            newGlyph(st, s, ConsoleRenderer::Shader, test::ContextKind::Core);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "/fixed_function").c_str(),
                                     [&s](benchmark::State& st) {
                                         newGlyph(st, s, ConsoleRenderer::FixedFunction,
                                                  test::ContextKind::Compatibility);
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("held_glyph/layout", heldGlyph)->Unit(benchmark::kMicrosecond);
}

} // namespace bench
} // namespace vorlik
