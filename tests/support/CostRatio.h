// How the cost of an operation grows with its input: the time of ten times the
// input over the time of the input, measured in the same test so that the
// machine's speed cancels out. A linear operation gives about 10, a quadratic
// one about 100; tests allow 15.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorlik {
namespace test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORLIK_COST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORLIK_COST_SANITIZED 1
#endif
#endif

// Ten times the input costs at most this many times the time. A sanitizer's
// allocator (its quarantine of freed blocks), and the Windows heap as Wine
// runs it, cost more per byte as a run's memory grows, so those builds allow
// twice as much: a quadratic cost still shows as about a hundred.
#if defined(VORLIK_COST_SANITIZED) || defined(_WIN32)
const double kLinearRatio = 30.0;
#else
const double kLinearRatio = 15.0;
#endif

// Writes a buffer larger than the processor's caches, so that the next run
// starts with none of its data cached. Without it a small input stays in the
// nearest cache from run to run and a large one cannot, which makes a
// linear cost look quadratic.
inline void evictCaches() {
    static std::vector<unsigned char> buffer(std::size_t(96) << 20);
    static unsigned char round = 0;
    ++round;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = round;
}

// The allocator keeps the memory it frees instead of handing large blocks
// back to the system: a large input would otherwise pay the system's page
// faults on every run, and a small one, served from memory already held,
// none.
inline void keepFreedMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

// Seconds that run(n) takes, the best of `tries`, each from cold caches.
inline double bestSeconds(const std::function<void(std::size_t)>& run, std::size_t n, int tries) {
    double best = 1e300;
    for (int i = 0; i < tries; ++i) {
        evictCaches();
        const auto start = std::chrono::steady_clock::now();
        run(n);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// run(10 n) over run(n), each the best of a few runs. The large input stops
// trying once one run is within the bound: a slow machine moment only ever
// adds time, so one good run is proof enough.
inline double costRatio(const std::function<void(std::size_t)>& run, std::size_t n, int tries = 5) {
    keepFreedMemory();
    // The large input first: the allocator then holds the memory both sizes
    // need, and neither pays the page faults of memory fresh from the system.
    run(10 * n);
    run(n);
    // A machine busy with other work slows single runs at random; a cost that
    // grows faster than the input shows in every round, so the best of three
    // rounds is the figure.
    double best = 1e300;
    for (int round = 0; round < 3 && best > kLinearRatio; ++round) {
        const double small = std::max(bestSeconds(run, n, tries), 1e-6);
        double large = 1e300;
        for (int i = 0; i < tries && large > kLinearRatio * small; ++i)
            large = std::min(large, bestSeconds(run, 10 * n, 1));
        best = std::min(best, large / small);
    }
    return best;
}

} // namespace test
} // namespace vorlik
