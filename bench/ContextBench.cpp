// What the console pays every frame to notice a context the host made anew
// without telling it: the watch's question, on the compatibility, GL 3.3 core
// and OpenGL ES 3.0 offscreen contexts (EGL: the platform's handle, then the
// fence sync object's lookup). For scale, frame/shader_core/full_36_rows is a
// whole frame on the same context.
#include "Bench.h"

#include "OffscreenGL.h"
#include "renderers/ContextWatch.h"

namespace vorlik {
namespace bench {

namespace {

void watchState(benchmark::State& s, test::ContextKind kind) {
    if (!test::makeOffscreenContextCurrent(kind)) {
        s.SkipWithError("no offscreen context of that kind");
        return;
    }
    renderers::ContextWatch watch;
    watch.watch();
    for (auto _ : s) {
        const renderers::ContextWatch::State state = watch.state();
        benchmark::DoNotOptimize(state);
        if (state != renderers::ContextWatch::State::Same)
            s.SkipWithError("the watch lost its own context");
    }
    watch.forget(true);
    test::makeOffscreenContextCurrent(test::ContextKind::Compatibility);
}

} // namespace

void registerContextBenchmarks() {
    const struct {
        const char* name;
        test::ContextKind kind;
    } kinds[] = {{"context/watch_compatibility", test::ContextKind::Compatibility},
                 {"context/watch_core", test::ContextKind::Core},
                 {"context/watch_es", test::ContextKind::ES}};
    for (const auto& k : kinds) {
        const test::ContextKind kind = k.kind;
        benchmark::RegisterBenchmark(k.name, [=](benchmark::State& s) { watchState(s, kind); });
    }
}

} // namespace bench
} // namespace vorlik
