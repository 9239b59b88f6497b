// The software renderer at 800x600 and 1920x1080, with no GL at all: the full
// frame of fillFullRows (at 800x600 36 rows of 110 and 109 characters, the
// prompt), laid out once on the shared console for the size, then drawn on
// the benchmark's thread alone:
//   over   into pixels that hold a scene, as the GL renderers draw it (the
//          band blended, the lit texels of each glyph written);
//   layer  into a layer of its own: cleared, the band's colour, the glyphs.
// The scene is not drawn again between frames: the renderer's work does not
// depend on what the pixels hold. Counter: glyphs = glyphs in the frame.
// Beside them, the floor they are measured against:
//   memcpy the same buffer's bytes copied from one of its size, the cheapest
//          pass that reads and writes every pixel.
#include "Bench.h"

#include <vorlik/Renderer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace bench {

namespace {

struct Size {
    const char* name;
    int width, height;
};
const Size kSizes[] = {{"800x600", 800, 600}, {"1920x1080", 1920, 1080}};

std::size_t bytes(const Size& size) {
    return static_cast<std::size_t>(size.width) * size.height * 4;
}

void softwareFrame(benchmark::State& state, const Size& size, SoftwareRenderer::Mode mode) {
    Console* c = console();
    fillFullRows(c);
    const int viewport[4] = {0, 0, size.width, size.height};
    ConsoleFrame frame;
    c->buildFrame(viewport, &frame);
    std::vector<std::uint8_t> pixels(bytes(size), 128);
    SoftwareRenderer renderer;
    renderer.setTarget(pixels.data(), size.width, size.height, size.width * 4, true, mode);
    for (auto _ : state) {
        renderer.draw(frame);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = static_cast<double>(frame.glyphs.size());
}

void copyFloor(benchmark::State& state, const Size& size) {
    std::vector<std::uint8_t> from(bytes(size), 64), pixels(bytes(size), 128);
    for (auto _ : state) {
        std::memcpy(pixels.data(), from.data(), pixels.size());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

void registerSoftwareFrameBenchmarks() {
    benchmark::RegisterBenchmark("frame/software_full_36_rows/over", [](benchmark::State& s) {
        softwareFrame(s, kSizes[0], SoftwareRenderer::Mode::Over);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/software_full_36_rows/layer", [](benchmark::State& s) {
        softwareFrame(s, kSizes[0], SoftwareRenderer::Mode::Layer);
    })->Unit(benchmark::kMicrosecond);
    // Each size's floor beside its frames, so that one filter runs them side by side.
    for (const Size& size : kSizes) {
        const std::string prefix = std::string("frame/software_vs_memcpy/") + size.name;
        benchmark::RegisterBenchmark((prefix + "/memcpy").c_str(), [&size](benchmark::State& s) {
            copyFloor(s, size);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((prefix + "/over").c_str(), [&size](benchmark::State& s) {
            softwareFrame(s, size, SoftwareRenderer::Mode::Over);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((prefix + "/layer").c_str(), [&size](benchmark::State& s) {
            softwareFrame(s, size, SoftwareRenderer::Mode::Layer);
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace bench
} // namespace vorlik
