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
//   atlas/cjk_5000  5,000 distinct CJK characters drawn once each: the atlas's
//       rows and bytes after them, and how many came out as U+FFFD.
//   rows_36/ascii, rows_36/mixed  a frame of 36 rows of 109 characters laid
//       out with no GL, once every glyph is in the atlas: ASCII only, and the
//       same rows in Latin with accents, Greek, Cyrillic and CJK.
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
        if (renderer != ConsoleRenderer::Headless) {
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
        if (renderer == ConsoleRenderer::Headless) {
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
    GlyphConsole c(ConsoleRenderer::Headless, test::ContextKind::Compatibility);
    c.renew();
    c.draw(0x4E00);
    for (auto _ : state)
        c.draw(0x4E00);
}

void cjkAtlas(benchmark::State& state) {
    for (auto _ : state) {
        GlyphConsole c(ConsoleRenderer::Headless, test::ContextKind::Compatibility);
        c.renew();
        for (char32_t k = 0x4E00; k < 0x4E00 + 5000; ++k)
            c.draw(k);
        const GlyphAtlas& atlas = c.console->atlas();
        int replaced = 0;
        const AtlasGlyph& fffd = atlas.added.at(kReplacementCharacter);
        for (char32_t k = 0x4E00; k < 0x4E00 + 5000; ++k) {
            const AtlasGlyph& g = atlas.added.at(k);
            replaced += g.u == fffd.u && g.v == fffd.v;
        }
        state.counters["atlas_rows"] = atlas.height;
        state.counters["atlas_bytes"] = static_cast<double>(atlas.pixels.size());
        state.counters["as_fffd"] = replaced;
    }
}

// 36 rows of 109 characters each, from a repeated unit.
void fillRows(Console* console, const std::string& unit) {
    console->scrollback.clear();
    for (int row = 0; row < 36; ++row) {
        std::string line;
        while (cellCount(line) + cellCount(unit) <= 109)
            line += unit;
        console->addLine(line.c_str(), LINE_TEXT);
    }
}

void rows36(benchmark::State& state, const std::string& unit) {
    GlyphConsole c(ConsoleRenderer::Headless, test::ContextKind::Compatibility);
    c.renew();
    fillRows(c.console, unit);
    c.console->buildFrame(kViewport, &c.frame); // every glyph into the atlas first
    for (auto _ : state)
        c.console->buildFrame(kViewport, &c.frame);
}

} // namespace

void registerGlyphBenchmarks() {
    benchmark::RegisterBenchmark("atlas/cjk_5000", cjkAtlas)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rows_36/ascii", [](benchmark::State& st) {
        rows36(st, "plain text ");
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rows_36/mixed", [](benchmark::State& st) {
        rows36(st, "caf\xC3\xA9 \xCE\xA9\xCE\xBC \xD0\x96\xD1\x83\xD0\xBA \xE6\x97\xA5\xE6\x9C\xAC ");
    })->Unit(benchmark::kMicrosecond);
    for (const Source& s : kSources) {
        const std::string base = std::string("new_glyph/") + s.name;
        benchmark::RegisterBenchmark((base + "/layout").c_str(), [&s](benchmark::State& st) {
            newGlyph(st, s, ConsoleRenderer::Headless, test::ContextKind::Compatibility);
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
