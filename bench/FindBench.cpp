// Find in the scrollback over 10,000 lines of 80 characters, the long
// scrollback's default: a text no line holds (every line searched, the worst
// step), and a text only the oldest line holds (the walk from the newest to
// it). The figure to hold is under 5 ms a step; "heap_bytes" is what a step
// keeps on the heap once it returns, which must stay 0: the find copies no line.
#include "Bench.h"

#include "layout/Layout.h"
#include "layout/ScrollbackFind.h"

#include <deque>
#include <string>

namespace vorlik {
namespace bench {

namespace {

std::deque<ConsoleLine> scrollback(std::size_t lines) {
    std::deque<ConsoleLine> s;
    for (std::size_t i = 0; i < lines; ++i) {
        std::string text = "[" + std::to_string(i) + "] render.shadow.size changed to 2048; ";
        text.resize(80, 'x');
        s.push_front({text, LINE_TEXT});
    }
    s.back().text.replace(10, 6, "needle"); // the oldest line
    return s;
}

void findStep(benchmark::State& state, const char* text) {
    const std::deque<ConsoleLine> lines = scrollback(static_cast<std::size_t>(state.range(0)));
    const Layout layout{12, 800, 600};
    ScrollbackFind find;
    find.open();
    find.setText(text);
    std::int64_t kept = 0;
    for (auto _ : state) {
        find.setText(text); // from the newest line every time
        const std::int64_t before = liveHeapBytes();
        benchmark::DoNotOptimize(find.step(lines, layout, lines.size(), true));
        kept = liveHeapBytes() - before;
    }
    state.counters["heap_bytes"] = static_cast<double>(kept);
}

} // namespace

void registerFindBenchmarks() {
    for (const char* text : {"qqqq", "needle"})
        benchmark::RegisterBenchmark((std::string("find/step_") + text).c_str(), findStep, text)
            ->Arg(10000)
            ->Unit(benchmark::kMicrosecond);
}

} // namespace bench
} // namespace vorlik
