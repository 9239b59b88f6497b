// "cvar.ini" with 10,000 variables, and the history file's save at Enter, in
// the benchmark's temporary directory.
#include "Bench.h"

#include "prompt/CommandHistory.h"

#include <cstdio>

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

const char* const kHistoryFile = "bench_history.txt";

// An Enter below the entry cap: the save appends the new entry to the file.
// The history starts again from 500 entries of 1 KiB whenever it is full.
void historySaveAppended(benchmark::State& state) {
    const std::string line(1024, 'h');
    CommandHistory history;
    long long n = 0;
    for (auto _ : state) {
        if (history.size() == CommandHistory::kMaxEntries || n == 0) {
            state.PauseTiming();
            history = CommandHistory();
            for (int i = 0; i < 500; ++i)
                history.add(std::to_string(n++) + line, 0);
            history.save(kHistoryFile);
            state.ResumeTiming();
        }
        history.add(std::to_string(n++) + line, 0);
        history.save(kHistoryFile);
    }
    std::remove(kHistoryFile);
}

// An Enter with the history at its byte cap (1,000 entries of 8 KiB): the
// oldest entry goes, so the save writes the whole file, 8 MiB.
void historySaveFull(benchmark::State& state) {
    const std::string line(8 * 1024 - 16, 'h');
    CommandHistory history;
    long long n = 0;
    while (history.size() < CommandHistory::kMaxEntries && n < 2000)
        history.add(std::to_string(n++) + line, 0);
    history.save(kHistoryFile);
    for (auto _ : state) {
        history.add(std::to_string(n++) + line, 0);
        history.save(kHistoryFile);
    }
    state.counters["entries"] = static_cast<double>(history.size());
    std::remove(kHistoryFile);
}

} // namespace

void registerPersistenceBenchmarks() {
    benchmark::RegisterBenchmark("persistence/saveCVars_10000", save);
    benchmark::RegisterBenchmark("persistence/loadCVars_10000", load);
    benchmark::RegisterBenchmark("persistence/history_save_appended_1KiB", historySaveAppended);
    benchmark::RegisterBenchmark("persistence/history_save_full_8MiB", historySaveFull);
}

} // namespace bench
} // namespace vorlik
