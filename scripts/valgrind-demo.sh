#!/usr/bin/env bash
# Runs the demo under valgrind memcheck on a private Xvfb display and drives a
# scripted session with xdotool: commands typed, Tab completion, history, a
# mouse drag both ways, closing and opening the console, then Escape (which
# saves "cvar.ini" and exits). Fails when memcheck reports an error or a
# definite or indirect leak that scripts/valgrind-demo.supp does not cover
# (that file suppresses only what belongs to Mesa, GLX/GLUT, fontconfig and the
# dynamic loader, each entry explained), or when the session did not reach the
# demo. The log is kept in build/valgrind/memcheck.log.
#
#   scripts/valgrind-demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -x scripts/packages.sh ]; then scripts/packages.sh demo test; fi

build=build/valgrind
echo "== building the demo in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVORLIK_TEST=OFF -DVORLIK_DEMO=ON \
  -DVORLIK_BENCH=OFF -DVORLIK_INSTALL=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target vorlik-demo >/dev/null
demo=$root/$build/examples/glut-gl1/vorlik-demo
log=$root/$build/memcheck.log

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlik-valgrind-XXXXXX")
xvfb_pid="" vg_pid=""
cleanup() {
  [ -n "$vg_pid" ] && kill "$vg_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/scripts/xvfb.sh"
start_xvfb "$work" || { echo "valgrind-demo.sh: no Xvfb display came up" >&2; exit 1; }
echo "== Xvfb on $DISPLAY; the demo under memcheck (slow: generous waits)"

cd "$work"
LIBGL_ALWAYS_SOFTWARE=1 valgrind --tool=memcheck --error-exitcode=42 --leak-check=full \
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
  --num-callers=40 --keep-debuginfo=yes --track-origins=yes \
  --suppressions="$root/scripts/valgrind-demo.supp" -v --log-file="$log" \
  "$demo" >"$work/demo.out" 2>&1 &
vg_pid=$!

window=""
for _ in $(seq 1 240); do
  window=$(xdotool search --name "Vorlik Demo" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$vg_pid" 2>/dev/null || break
  sleep 0.5
done
[ -n "$window" ] || { echo "valgrind-demo.sh: the demo's window never appeared" >&2; exit 1; }
sleep 8 # the first frames are slow under memcheck
xdotool mousemove --window "$window" 400 300

say() { xdotool type --delay 120 "$1"; sleep 1; }
key() { xdotool key --delay 250 "$@"; sleep 1; }

say "console.blend = 0.5"; key Return
say "tri"; key Tab; say " = 0.7"; key Return
say "add 1 2.5 x"; key Return
say "help"; key Return
say "nosuch"; key Return
say "c"; key Tab Tab
key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
key Up Up Up Down
# Drag down (older text into view), then back up.
xdotool mousemove --window "$window" 400 150 mousedown 1
for y in 180 220 260 300; do xdotool mousemove --window "$window" 400 $y; sleep 0.3; done
for y in 260 200 150; do xdotool mousemove --window "$window" 400 $y; sleep 0.3; done
xdotool mouseup 1
sleep 1
key grave; sleep 2; key grave; sleep 3
key Escape

status=""
for _ in $(seq 1 600); do
  if ! kill -0 "$vg_pid" 2>/dev/null; then
    set +e; wait "$vg_pid"; status=$?; set -e
    vg_pid=""
    break
  fi
  sleep 0.5
done
[ -n "$status" ] || { echo "valgrind-demo.sh: the demo did not exit after Escape" >&2; exit 1; }

grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:" "$log" | sed "s/^==[0-9]*== */  /" | awk "!seen[\$0]++"
if ! grep -q "^2 console.blend 0.500000$" cvar.ini 2>/dev/null ||
   ! grep -q "^2 triangle.size 0.700000$" cvar.ini; then
  echo "valgrind-demo.sh: the typed session did not reach the demo (cvar.ini below)" >&2
  cat cvar.ini >&2 2>/dev/null || true
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "valgrind-demo.sh: memcheck reported errors (exit $status); see $log" >&2
  exit 1
fi
echo "valgrind-demo.sh: clean (suppressed system-library reports: $(grep -c 'used_suppression' "$log"))"
