#!/usr/bin/env bash
# Builds the demo and starts it in run/, where its "cvar.ini" stays between runs;
# arguments go to the demo (--extended: the extended mode).
# With no display (DISPLAY unset) the demo runs on a virtual X display (Xvfb):
# the script writes a screenshot of the running demo, prints the file's path,
# and keeps the demo running until interrupted (Ctrl-C ends demo and display).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=OFF -DVORLIK_BENCH=OFF >/dev/null
cmake --build build/demo -j 4 --target vorlik-demo >&2
demo=$root/build/demo/source/demo/vorlik-demo
mkdir -p run
cd run

if [ -n "${DISPLAY:-}" ]; then
  exec "$demo" "$@"
fi

source "$root/scripts/xvfb.sh"
on_xvfb "$(mktemp -d)"
echo "vorlik: no DISPLAY; running the demo on the virtual X display $DISPLAY (Xvfb)" >&2

"$demo" "$@" &
demo_pid=$!
if [ -z "$(demo_window)" ]; then
  echo "vorlik: the demo's window did not appear" >&2
  exit 1
fi
sleep 1.5 # the console slides in over 0.75 s
shot=$root/run/demo-screenshot.png
import -window root "$shot"
echo "$shot"
echo "vorlik: the demo keeps running on $DISPLAY until interrupted (Ctrl-C)" >&2
wait "$demo_pid"
