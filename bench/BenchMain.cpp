// Runs every benchmark: registry, console, persistence, frames, then output, in one
// process, in a temporary working directory (for "cvar.ini"), on the offscreen
// GL context, with the stopwatch clock frozen so that the console's slide-in
// has ended and its cursor does not blink.
#include "Bench.h"

#include "OffscreenGL.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vorlik {
namespace bench {

namespace {
double gNow = 1000.0;
double readClock() {
    return gNow;
}
Console* gBenchConsole = nullptr;
} // namespace

Console* console() {
    return gBenchConsole;
}
void advanceClock(double seconds) {
    gNow += seconds;
}

} // namespace bench
} // namespace vorlik

int main(int argc, char** argv) {
    using namespace vorlik;
    char dirTemplate[] = "/tmp/vorlik-bench-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir || chdir(dir) != 0) {
        std::fprintf(stderr, "vorlik_bench: no temporary directory\n");
        return 1;
    }
    if (!test::makeOffscreenContextCurrent()) {
        std::fprintf(stderr, "vorlik_bench: no offscreen GL context\n");
        return 1;
    }
    glViewport(0, 0, test::kWidth, test::kHeight);
    setStopwatchClock(bench::readClock);
    bench::gBenchConsole = new Console(nullptr, nullptr, 12, 0.75f);
    bench::advanceClock(10.0); // the slide-in is over; the blink restarts once, then holds

    benchmark::Initialize(&argc, argv);
    bench::registerRegistryBenchmarks();
    bench::registerRankingBenchmarks();
    bench::registerFindBenchmarks();
    bench::registerConsoleBenchmarks();
    bench::registerPersistenceBenchmarks();
    bench::registerFrameBenchmarks();
    bench::registerShaderFrameBenchmarks();
    bench::registerBandBenchmarks();
    bench::registerContextBenchmarks();
    bench::registerSoftwareFrameBenchmarks();
    bench::registerCallingThreadBenchmarks();
    bench::registerStartupBenchmarks();
    bench::registerGlyphBenchmarks();
#ifdef VORLIK_BENCH_VULKAN
    bench::registerVulkanFrameBenchmarks();
#endif
    bench::registerOutputBenchmarks();
    bench::registerStyledTextBenchmarks();
    bench::registerCostBenchmarks();
    bench::registerTextCostBenchmarks();
    bench::registerEditingBenchmarks(); // last: extended mode from there on
    benchmark::AddCustomContext("gl_renderer",
                                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::AddCustomContext("gl_version",
                                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete bench::gBenchConsole; // writes cvar.ini into the temporary directory
    setStopwatchClock(nullptr);
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
