// The console's per-keystroke operations: execute of an assignment, Tab on an
// empty line with 10,000 names registered, Up with a full scrollback, and
// addLine once the scrollback is at capacity.
#include "Bench.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

namespace vorlik {
namespace bench {

namespace {

const int kCapacity = 100; // the scrollback's lines

void fillScrollback(Console* c) {
    c->scrollback.clear();
    for (int i = 0; i < kCapacity / 2; ++i) {
        c->addLine(("render.shadow.bias = " + std::to_string(i)).c_str(),
                   LINE_COMMAND | LINE_HIDDEN);
        c->addLine(("render.shadow.bias: " + std::to_string(i) + ".000000").c_str(), LINE_TEXT);
    }
}

void executeAssignment(benchmark::State& state) {
    Console* c = console();
    CVar target("bench.assign", 1.0f);
    c->commandLine = "bench.assign = 2.5";
    for (auto _ : state)
        c->execute();
    c->commandLine.clear();
}

void completeEmpty(benchmark::State& state) {
    ensureRegistered(10000);
    Console* c = console();
    for (auto _ : state) {
        c->commandLine.clear();
        c->complete();
    }
    state.counters["names"] = static_cast<double>(gCVarTrie.collectLeaves(gCVarTrie.root).size());
    c->commandLine.clear();
}

void historyBack(benchmark::State& state) {
    Console* c = console();
    fillScrollback(c);
    c->historyIndex = 0;
    for (auto _ : state) {
        c->historyBack();
        if (c->historyIndex >= kCapacity / 2) // the oldest: start again from the newest
            c->historyIndex = 0;
    }
    c->historyIndex = 0;
    c->commandLine.clear();
}

void addLineAtCapacity(benchmark::State& state) {
    Console* c = console();
    fillScrollback(c);
    const char* text = "physics.pool.budget: 4096 (a line of ordinary output, 60 chars)";
    for (auto _ : state)
        c->addLine(text, LINE_TEXT);
}

} // namespace

void registerConsoleBenchmarks() {
    benchmark::RegisterBenchmark("console/execute_assignment", executeAssignment);
    benchmark::RegisterBenchmark("console/complete_empty_10000", completeEmpty);
    benchmark::RegisterBenchmark("console/historyBack_full", historyBack);
    benchmark::RegisterBenchmark("console/addLine_at_capacity", addLineAtCapacity);
}

} // namespace bench
} // namespace vorlik
