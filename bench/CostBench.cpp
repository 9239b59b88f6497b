// What long lines cost: splitting at ';' and at spaces, the edit distance of
// two long names, and a frame whose command line is far wider than the
// window. Each at sizes ten times apart, so the growth shows.
#include "Bench.h"

#include "language/Interpreter.h"
#include "language/NameDistance.h"
#include "language/Words.h"

namespace vorlik {
namespace bench {

namespace {

const int kViewport[4] = {0, 0, 800, 600};

std::string repeat(const std::string& unit, std::size_t n) {
    std::string s;
    s.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

void splitSemicolons(benchmark::State& state) {
    const std::string line = repeat("echo a;", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitCommands(line).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void splitArguments(benchmark::State& state) {
    const std::string line = "f" + repeat(" arg", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(functionArguments(line).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

// A near miss of a long name: one substitution, within the limit of 3.
void distanceOfLongNames(benchmark::State& state) {
    const std::string name = repeat("n", static_cast<std::size_t>(state.range(0)));
    const std::string word = "m" + name.substr(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(editDistance(word, name, 3));
}

// The frame of a console whose command line holds n bytes, the cursor at its
// end, in classic mode: only the part that shows is laid out.
void longPromptFrame(benchmark::State& state) {
    Console* c = console();
    fillFullRows(c);
    c->commandLine = repeat("0123456789", static_cast<std::size_t>(state.range(0)) / 10);
    c->cursorFromEnd = 0;
    ConsoleFrame frame;
    for (auto _ : state) {
        c->buildFrame(kViewport, &frame);
        benchmark::DoNotOptimize(frame.glyphs.data());
    }
    state.counters["prompt_bytes_laid_out"] = static_cast<double>(frame.prompt.size());
    c->commandLine.clear();
    c->commandLine.shrink_to_fit();
}

} // namespace

void registerCostBenchmarks() {
    benchmark::RegisterBenchmark("cost/split_semicolons", splitSemicolons)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cost/split_arguments", splitArguments)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cost/edit_distance_long_name", distanceOfLongNames)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("cost/long_prompt_frame", longPromptFrame)
        ->Arg(100)
        ->Arg(100000)
        ->Arg(10000000)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace bench
} // namespace vorlik
