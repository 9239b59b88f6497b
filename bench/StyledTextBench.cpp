// Colour escapes: reading one line of them (bytes a second), and the frame of
// a full scrollback of coloured lines against the same shown text without
// escapes, every glyph resolved, no GL call. Counters: texts and glyphs of
// the frame; x_plain = this frame's time / the plain frame's.
#include "Bench.h"

#include "ConsoleParts.h"
#include "output/StyledText.h"

#include <map>
#include <string>

namespace vorlik {
namespace bench {

namespace {

const int kViewport[4] = {0, 0, 800, 600};
std::map<std::string, double> gSeconds;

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

void parse(benchmark::State& state) {
    const std::string line = lineOf(3, true);
    for (auto _ : state) {
        StyledText s = parseStyled(line);
        benchmark::DoNotOptimize(s.runs.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(line.size()));
}

// The shared console with the styled-text switch alone, put back after.
void frame(benchmark::State& state, bool escapes) {
    Console* c = console();
    const ConsoleFeatures before = c->features();
    ConsoleFeatures styled = before;
    styled.styledText = true;
    ConsoleTesting::setFeatures(*c, styled);
    c->scrollback.clear();
    c->scrollOffset = 0;
    for (int i = 0; i < 100; ++i)
        c->addLine(lineOf(i, escapes).c_str(), LINE_TEXT);
    ConsoleFrame f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        c->buildFrame(kViewport, &f);
        benchmark::DoNotOptimize(f.glyphs.data());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    gSeconds[escapes ? "styled" : "plain"] = seconds;
    state.counters["texts"] = static_cast<double>(f.texts.size());
    state.counters["glyphs"] = static_cast<double>(f.glyphs.size());
    if (escapes && gSeconds.count("plain"))
        state.counters["x_plain"] = seconds / gSeconds["plain"];
    ConsoleTesting::setFeatures(*c, before);
    c->scrollback.clear();
}

} // namespace

void registerStyledTextBenchmarks() {
    benchmark::RegisterBenchmark("styled/parse_line", parse);
    benchmark::RegisterBenchmark("styled/frame_plain_rows",
                                 [](benchmark::State& s) { frame(s, false); });
    benchmark::RegisterBenchmark("styled/frame_coloured_rows",
                                 [](benchmark::State& s) { frame(s, true); });
}

} // namespace bench
} // namespace vorlik
