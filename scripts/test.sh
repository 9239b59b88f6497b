#!/usr/bin/env bash
# Builds and runs every test: a normal build, then one with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then the console-core and
# threading tests with ThreadSanitizer. Any failure fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh test
jobs=$(nproc)

echo "== release build and tests"
cmake -S . -B build/test-release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=ON >/dev/null
cmake --build build/test-release -j "$jobs"
ctest --test-dir build/test-release --output-on-failure -j "$jobs"

echo "== sanitizer build and tests"
# The benchmarks are built once, by the release build; nothing here runs them.
cmake -S . -B build/test-sanitize -DCMAKE_BUILD_TYPE=Debug -DVORLIK_TEST=ON \
  -DVORLIK_SANITIZE=ON -DVORLIK_BENCH=OFF >/dev/null
cmake --build build/test-sanitize -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# llvmpipe rasterises on the calling thread: no driver threads come and go
# while LeakSanitizer stops the process to scan it (its tracer has crashed on
# one such thread on a loaded two-core machine).
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true # no cache thread beside the tests' own
# LeakSanitizer's tracer still crashes now and then as a process exits while
# the machine is busy with the other tests ("Tracer caught signal 11", with
# every test of it passed): the tests that failed run once more, alone, once
# the others are done, and a real fault fails both times.
ctest --test-dir build/test-sanitize --output-on-failure -j "$jobs" ||
  ctest --test-dir build/test-sanitize --output-on-failure --rerun-failed

echo "== thread sanitizer build and tests (console core and threading only)"
tsan_tests="console_test interpreter_test completion_test completion_inside_test editing_test editing_pixels_test builtins_test threading_test variable_threads_test terminal_signal_test"
cmake -S . -B build/test-thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=ON \
  -DVORLIK_SANITIZE=thread -DVORLIK_DEMO=OFF -DVORLIK_BENCH=OFF -DVORLIK_INSTALL=OFF >/dev/null
cmake --build build/test-thread -j "$jobs" --target $tsan_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir build/test-thread --output-on-failure -j "$jobs" \
  -R "^($(echo $tsan_tests | tr ' ' '|'))\$"

echo "== fuzzing (bounded runs on top of the seed corpora)"
scripts/fuzz.sh --ci

echo "== the demo under valgrind memcheck (a scripted session on Xvfb)"
scripts/valgrind-demo.sh

echo "== windows (cross-built with mingw-w64, run under Wine)"
scripts/windows.sh

echo "== web (built with emscripten, tested in headless Chromium)"
scripts/web.sh --test
