#!/usr/bin/env bash
# Builds the benchmarks (Release, build/bench) and runs them all, printing
# Google Benchmark's table. Extra arguments go to the benchmark binary, e.g.
#   scripts/bench.sh --benchmark_filter=frame --benchmark_repetitions=5
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/packages.sh bench
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVORLIK_BENCH=ON -DVORLIK_TEST=OFF \
  -DVORLIK_DEMO=OFF -DVORLIK_INSTALL=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target vorlik_bench
exec build/bench/bench/vorlik_bench --benchmark_counters_tabular=false "$@"
