// Shared pieces of the benchmarks.
#pragma once

#include <vorlik/Console.h>

#include <benchmark/benchmark.h>

#include "platform/GL.h"

#include <chrono>

#include <cstdint>
#include <string>
#include <vector>

namespace vorlik {
namespace bench {

// Realistic registry names: "<owner>.<group>.<setting>", 20 owners, 25 groups
// and 20 settings (10,000 in all), interleaved so that the first n names
// spread over all owners and groups.
const std::vector<std::string>& names();

// Registers names()[0..n) in the global registry as floats, if not yet done.
void ensureRegistered(std::size_t n);

// Live heap bytes of the whole process, counted by the benchmark's own
// operator new and delete: each block as malloc_usable_size + 8 bytes of
// chunk header, which is what it costs on glibc.
std::int64_t liveHeapBytes();

// The console every benchmark shares; made by main on the offscreen context,
// in a temporary working directory, with the stopwatch clock frozen.
Console* console();
void advanceClock(double seconds);

// Fills the console for a full frame at 800x600: 100 lines of 219 characters,
// so 36 rows of alternately 110 and 109 characters, and a prompt of 27.
void fillFullRows(Console* c);
// The i-th of the lines fillFullRows prints: rows filled to the console's width.
std::string fullRowsLine(int i);

// Seconds per frame of draw() followed by glFinish, so the GL's work is
// counted; one untimed frame first, as any earlier frame of a program.
template <typename Draw> double timeFrames(benchmark::State& state, Draw draw) {
    draw();
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw();
        glFinish();
    }
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count() /
           static_cast<double>(state.iterations());
}

void registerRegistryBenchmarks();
void registerRankingBenchmarks();
void registerFindBenchmarks();
void registerConsoleBenchmarks();
void registerCostBenchmarks();
void registerEditingBenchmarks(); // puts the console into extended mode
void registerPersistenceBenchmarks();
void registerTextCostBenchmarks();
void registerFrameBenchmarks();
void registerOutputBenchmarks();
void registerStyledTextBenchmarks();
void registerShaderFrameBenchmarks();
void registerBandBenchmarks();
void registerContextBenchmarks();
void registerSoftwareFrameBenchmarks();
void registerCallingThreadBenchmarks(); // consoles of their own, on each context
void registerStartupBenchmarks();        // consoles and contexts of their own
void registerGlyphBenchmarks(); // consoles of their own, extended mode's characters only
void registerVulkanFrameBenchmarks(); // where the Vulkan renderer is built

} // namespace bench
} // namespace vorlik
