// The software renderer at 800x600, with no GL at all: the full frame of
// fillFullRows (36 rows of 110 and 109 characters, the prompt), laid out once
// on the shared console, then drawn on the benchmark's thread alone:
//   over   into pixels that hold a scene, as the GL renderers draw it (the
//          band blended, the lit texels of each glyph written);
//   layer  into a layer of its own: cleared, the band's colour, the glyphs.
// The scene is not drawn again between frames: the renderer's work does not
// depend on what the pixels hold. Counter: glyphs = glyphs in the frame.
#include "Bench.h"

#include <vorlik/Renderer.h>

#include <cstdint>
#include <vector>

namespace vorlik {
namespace bench {

namespace {

const int kWidth = 800, kHeight = 600;

void softwareFrame(benchmark::State& state, SoftwareRenderer::Mode mode) {
    Console* c = console();
    fillFullRows(c);
    const int viewport[4] = {0, 0, kWidth, kHeight};
    ConsoleFrame frame;
    c->buildFrame(viewport, &frame);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4, 128);
    SoftwareRenderer renderer;
    renderer.setTarget(pixels.data(), kWidth, kHeight, kWidth * 4, true, mode);
    for (auto _ : state) {
        renderer.draw(frame);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = static_cast<double>(frame.glyphs.size());
}

} // namespace

void registerSoftwareFrameBenchmarks() {
    benchmark::RegisterBenchmark("frame/software_full_36_rows/over", [](benchmark::State& s) {
        softwareFrame(s, SoftwareRenderer::Mode::Over);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/software_full_36_rows/layer", [](benchmark::State& s) {
        softwareFrame(s, SoftwareRenderer::Mode::Layer);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace bench
} // namespace vorlik
