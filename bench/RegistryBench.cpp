// The registry at 10, 1,000 and 10,000 names: a declaration of an existing
// name (what a host does on every frame), findLeaf hit and miss, registering
// every name, collectLeaves from the root, the heap per registered name, and a
// std::unordered_map lookup of the same names as the reference.
#include "Bench.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include <chrono>
#include <memory>
#include <unordered_map>

namespace vorlik {
namespace bench {

namespace {

// With kGroups and kSettings these make the dotted names: 20 owners x 25 groups x 20 settings
// gives exactly 10,000, so changing a table's length also means changing the arithmetic in
// names().
const char* const kOwners[20] = {"render", "physics", "audio",  "net",       "ui",
                                 "input",  "ai",      "anim",   "world",     "console",
                                 "game",   "editor",  "script", "particles", "terrain",
                                 "water",  "sky",     "camera", "player",    "vehicle"};
const char* const kGroups[25] = {
    "shadow", "light", "post",   "bloom",  "fog",    "lod",     "cache", "debug",   "quality",
    "stream", "pool",  "limits", "timing", "filter", "blend",   "mesh",  "texture", "shader",
    "buffer", "queue", "sync",   "log",    "stats",  "profile", "memory"};
const char* const kSettings[20] = {"enable",       "size",    "scale",  "bias",      "max_distance",
                                   "min_distance", "count",   "rate",   "threshold", "intensity",
                                   "radius",       "samples", "budget", "timeout",   "interval",
                                   "level",        "offset",  "speed",  "weight",    "factor"};

// Kept ascending because the global registry only grows: a larger size run first would leave its
// names in place for the smaller ones.
const std::size_t kSizes[] = {10, 1000, 10000};
const std::size_t kSample = 64; // names looked up in turn, spread over the set

std::size_t gRegistered = 0;     // names()[0..gRegistered) are in gCVarTrie
std::int64_t gRegistryBytes = 0; // live heap their declarations added

// The sample: kSample names spread evenly over the first n.
std::vector<std::string> sample(std::size_t n, const char* suffix = "") {
    std::vector<std::string> out;
    // i stays below kSample, so the index stays below n. For n = 1000 it picks 0, 15, 31 and so on
    // up to 984; for n = 10 each name comes up six or seven times in a row. n must not be zero.
    for (std::size_t i = 0; i < kSample; ++i)
        out.push_back(names()[(i * n) / kSample % n] + suffix);
    return out;
}

// A private trie of exactly n names, whatever gCVarTrie already holds. Its leaves carry a null
// variable, so callers may look at the leaves but must not follow leaf->cvar.
std::unique_ptr<CVarTrie> trieOf(std::size_t n) {
    auto trie = std::make_unique<CVarTrie>();
    for (std::size_t i = 0; i < n; ++i)
        trie->insert(names()[i], nullptr);
    return trie;
}

void declareExisting(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    ensureRegistered(n);
    const std::vector<std::string> look = sample(n);
    std::size_t i = 0;
    for (auto _ : state) {
        // Both the construction and the destruction of the handle are timed; the name strings were
        // built before the loop.
        CVar handle(look[i++ % kSample], 1.0f);
        benchmark::DoNotOptimize(handle.value);
    }
    // Divided by gRegistered rather than n, since the byte total covers every name registered so
    // far, possibly by an earlier, larger run.
    state.counters["heap_bytes_per_name"] =
        static_cast<double>(gRegistryBytes) / static_cast<double>(gRegistered);
}

void unorderedMapLookup(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    ensureRegistered(n);
    // Holds just the first n names even when the registry has more, so the reference is measured
    // at the size asked for.
    std::unordered_map<std::string, CVar*> map;
    for (std::size_t k = 0; k < n; ++k)
        map[names()[k]] = gCVarTrie.findLeaf(names()[k])->cvar;
    const std::vector<std::string> look = sample(n);
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(look[i++ % kSample]);
        benchmark::DoNotOptimize(it->second);
    }
}

void findLeaf(benchmark::State& state, const char* suffix) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<CVarTrie> trie = trieOf(n);
    const std::vector<std::string> look = sample(n, suffix);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(trie->findLeaf(look[i++ % kSample]));
}

// Manual time: only the inserts count, not making and freeing the tries.
void insertAll(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        auto trie = std::make_unique<CVarTrie>();
        // Read after the empty trie is made, so only what the inserts leave allocated is counted.
        // The later reading comes after the clock stops, and the counter keeps the last
        // iteration's figure.
        const std::int64_t before = liveHeapBytes();
        auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < n; ++i)
            trie->insert(names()[i], nullptr);
        auto end = std::chrono::steady_clock::now();
        bytes = liveHeapBytes() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["trie_heap_bytes_per_name"] = static_cast<double>(bytes) / n;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void collectLeaves(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<CVarTrie> trie = trieOf(n);
    for (auto _ : state) {
        // The vector is built and freed inside the timed loop, so its allocation is part of the
        // result.
        std::vector<TrieNode*> leaves = trie->collectLeaves(trie->root);
        benchmark::DoNotOptimize(leaves.data());
    }
}

} // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        // The owner changes fastest, then the group every 20 names and the setting every 500, so
        // no name repeats. For i = 1234 the indices are 14, 11 and 2: "terrain.limits.scale".
        for (int i = 0; i < 10000; ++i)
            out.push_back(std::string(kOwners[i % 20]) + "." + kGroups[(i / 20) % 25] + "." +
                          kSettings[i / 500]);
        return out;
    }();
    return list;
}

// Declares only the names from gRegistered up to n, so a repeated or smaller request adds nothing.
// n must not exceed the 10,000 entries of names().
void ensureRegistered(std::size_t n) {
    const std::int64_t before = liveHeapBytes();
    for (; gRegistered < n; ++gRegistered)
        CVar(names()[gRegistered], 1.0f);
    gRegistryBytes += liveHeapBytes() - before;
}

void registerRegistryBenchmarks() {
    for (std::size_t n : kSizes) {
        const auto arg = static_cast<std::int64_t>(n);
        benchmark::RegisterBenchmark("registry/declare_existing", declareExisting)->Arg(arg);
        benchmark::RegisterBenchmark("registry/unordered_map_lookup", unorderedMapLookup)->Arg(arg);
    }
    for (std::size_t n : kSizes) {
        const auto arg = static_cast<std::int64_t>(n);
        benchmark::RegisterBenchmark("registry/findLeaf_hit", findLeaf, "")->Arg(arg);
        // No generated name ends in an underscore, so adding one to a real name guarantees a miss
        // while sharing all of that name's characters.
        benchmark::RegisterBenchmark("registry/findLeaf_miss", findLeaf, "_")->Arg(arg);
        benchmark::RegisterBenchmark("registry/insert_all", insertAll)->Arg(arg)->UseManualTime();
        benchmark::RegisterBenchmark("registry/collectLeaves_root", collectLeaves)->Arg(arg);
    }
}

} // namespace bench
} // namespace vorlik
