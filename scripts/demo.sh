#!/usr/bin/env bash
# Builds the demo and starts it in run/, where its "cvar.ini" stays between runs.
# With no display (DISPLAY unset) the demo runs on a virtual X display (Xvfb):
# the script writes a screenshot of the running demo, prints the file's path,
# and keeps the demo running until interrupted (Ctrl-C ends demo and display).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=OFF >/dev/null
cmake --build build/demo -j 4 --target vorlik-demo >&2
demo=$root/build/demo/source/demo/vorlik-demo
mkdir -p run
cd run

if [ -n "${DISPLAY:-}" ]; then
  exec "$demo"
fi

xvfb="" demo_pid=""
dfile=$(mktemp)
cleanup() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -f "$dfile"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a display number nobody holds (no /tmp/.X<n>-lock) and writes it
# to file descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$dfile" ] && break
  sleep 0.1
done
n=$(head -1 "$dfile")
if [ -z "$n" ]; then
  echo "vorlik: could not start Xvfb" >&2
  exit 1
fi
export DISPLAY=":$n"
echo "vorlik: no DISPLAY; running the demo on the virtual X display $DISPLAY (Xvfb)" >&2

"$demo" &
demo_pid=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Vorlik Demo$' >/dev/null; then
  echo "vorlik: the demo's window did not appear" >&2
  exit 1
fi
sleep 1.5 # the console slides in over 0.75 s
shot=$root/run/demo-screenshot.png
import -window root "$shot"
echo "$shot"
echo "vorlik: the demo keeps running on $DISPLAY until interrupted (Ctrl-C)" >&2
wait "$demo_pid"
