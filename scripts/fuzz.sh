#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each on top of its seed
# corpus for a bounded time. Any finding (crash, sanitizer report, leak,
# timeout, out-of-memory) fails the command; its input is kept in
# build/fuzz/findings/<target>/.
#
#   scripts/fuzz.sh --ci            about 20 s a target (the two command-line
#                                   variants, styled text, UTF-8 editing,
#                                   characters and binds 10 s each), about 120 s in all
#   scripts/fuzz.sh                 120 s a target
#   scripts/fuzz.sh --seconds 600   600 s a target
#   scripts/fuzz.sh --seconds 600 loader    one target only
#
# Leaks are checked when each fuzzing process ends (LeakSanitizer at exit), not
# after every input: the registry keeps what it registers for the life of the
# process by design, which the per-input check would take for a leak on every run.
#
# The corpus is copied to a temporary directory first, so runs never write into
# the repository. Long runs go in rounds of at most 120 s, each a fresh process
# continuing on the corpus of the round before: the registry of a process only
# grows, and a fresh process keeps each round's memory small.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=120
ci=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) seconds=20; ci=1 ;;
    --seconds) seconds=$2; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    loader|command_line|command_line_frames|drawing|styled_text|utf8_editing|characters|remote_channel|binds) targets+=("$1") ;;
    *) echo "fuzz.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=(loader command_line command_line_frames drawing styled_text utf8_editing characters remote_channel binds)

if [ -x scripts/packages.sh ]; then scripts/packages.sh test; fi
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (Debian: clang libclang-rt-14-dev)" >&2; exit 1
fi

build=build/fuzz
echo "== building the fuzz targets in $build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_FUZZ=ON \
  -DVORLIK_TEST=OFF -DVORLIK_DEMO=OFF -DVORLIK_GLFW_DEMO=OFF -DVORLIK_SDL2_DEMO=OFF -DVORLIK_SDLRENDERER_DEMO=OFF \
  -DVORLIK_WEB_DEMO=OFF -DVORLIK_TTY_DEMO=OFF -DVORLIK_X11_DEMO=OFF -DVORLIK_C_DEMO=OFF -DVORLIK_BENCH=OFF \
  -DVORLIK_INSTALL=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" >/dev/null

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"

# The frames variant keeps its inputs shorter: thousands of them a second.
declare -A max_len=([loader]=4096 [command_line]=2048 [command_line_frames]=512 [drawing]=4096
                    [styled_text]=4096 [utf8_editing]=1024 [characters]=2048
                    [remote_channel]=4096 [binds]=2048)
# Inputs at full length from the start where a byte costs little; the command
# line draws a frame every 16 steps, so it grows its inputs gradually; its
# variant without GL only lays the frames out, so a byte costs little there too.
declare -A len_control=([loader]=0 [command_line]=100 [command_line_frames]=0 [drawing]=0
                        [styled_text]=0 [utf8_editing]=0 [characters]=0 [remote_channel]=0
                        [binds]=0)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlik-fuzz-corpus-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

for target in "${targets[@]}"; do
  corpus=$work/$target
  seeds=fuzz/corpus/${target%_frames} # both command-line variants start from one corpus
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  findings=$root/$build/findings/$target
  mkdir -p "$findings"
  dict=()
  [ -f "fuzz/${target%_frames}.dict" ] && dict=(-dict="$root/fuzz/${target%_frames}.dict")
  target_seconds=$seconds
  [ $ci = 1 ] && [[ $target == command_line* || $target == utf8_editing || $target == binds ]] &&
    target_seconds=$((seconds / 2))
  left=$target_seconds runs=0 round=0
  log=$root/$build/$target.log
  : >"$log"
  echo "== fuzzing $target for $target_seconds s"
  while [ "$left" -gt 0 ]; do
    slice=$(( left < 120 ? left : 120 ))
    round=$((round + 1))
    if ! "$build/fuzz/fuzz_$target" "$corpus" "${dict[@]}" -max_total_time="$slice" \
        -max_len="${max_len[$target]}" -len_control="${len_control[$target]}" -detect_leaks=0 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >>"$log" 2>&1; then
      echo "fuzz.sh: $target FOUND A PROBLEM in round $round; the input is in $findings/" >&2
      grep -E 'ERROR|runtime error|vorlik fuzz|SUMMARY|Test unit written' "$log" | head -20 >&2
      status=1
      break
    fi
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    runs=$((runs + ${n:-0}))
    left=$((left - slice))
  done
  units=$(find "$corpus" -type f | wc -l)
  echo "fuzz $target: $runs runs in $target_seconds s ($round rounds), corpus $units inputs," \
       "$( [ $status -eq 0 ] && echo 'no findings' || echo 'FINDING' )"
  [ $status -eq 0 ] || break
done
exit $status
