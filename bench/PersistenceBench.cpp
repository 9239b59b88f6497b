// "cvar.ini" with 10,000 variables, in the benchmark's temporary directory.
#include "Bench.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

namespace vorlik {
namespace bench {

namespace {

double variableCount() {
    double n = 0;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.root))
        if (leaf->cvar->type != CVAR_FUNCTION)
            ++n;
    return n;
}

void save(benchmark::State& state) {
    ensureRegistered(10000);
    for (auto _ : state)
        saveCVars();
    state.counters["variables"] = variableCount();
}

void load(benchmark::State& state) {
    ensureRegistered(10000);
    saveCVars();
    for (auto _ : state)
        loadCVars();
    state.counters["variables"] = variableCount();
}

} // namespace

void registerPersistenceBenchmarks() {
    benchmark::RegisterBenchmark("persistence/saveCVars_10000", save);
    benchmark::RegisterBenchmark("persistence/loadCVars_10000", load);
}

} // namespace bench
} // namespace vorlik
