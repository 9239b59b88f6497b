// Ranked matching of a typed word over the registry at 10, 1,000 and 10,000
// names: a prefix ("net"), a word start inside every owner ("shadow"), a
// substring ("hado"), a subsequence ("rnsdw") and a word nothing matches
// ("qqqq"), each a whole pass over the names as Tab makes it. The figure to
// hold is under a millisecond at 10,000 names.
#include "Bench.h"

#include "language/NameRanking.h"

namespace vorlik {
namespace bench {

namespace {

void rank(benchmark::State& state, const char* word) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    ensureRegistered(n);
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<RankedName> ranked = rankedNames(word, true);
        found = ranked.size();
        benchmark::DoNotOptimize(ranked.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}

} // namespace

void registerRankingBenchmarks() {
    for (std::int64_t n : {10, 1000, 10000}) {
        for (const char* word : {"net", "shadow", "hado", "rnsdw", "qqqq"}) {
            const std::string name = std::string("ranking/") + word;
            benchmark::RegisterBenchmark(name.c_str(), rank, word)
                ->Arg(n)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

} // namespace bench
} // namespace vorlik
