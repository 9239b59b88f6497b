#!/usr/bin/env bash
# Makes docs/screenshot.png from the real demo: runs it on a virtual X display
# (Xvfb) in a fresh working directory, types a few commands into the console
# and captures the 800x600 window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=OFF -DVORLIK_BENCH=OFF >/dev/null
cmake --build build/demo -j 4 --target vorlik-demo >&2
demo=$root/build/demo/examples/glut-gl1/vorlik-demo

work=$(mktemp -d) # no "cvar.ini": every variable starts at its default
source "$root/scripts/xvfb.sh"
on_xvfb "$work"

(cd "$work" && exec "$demo" >/dev/null) &
demo_pid=$!
win=$(demo_window)
[ -n "$win" ] || { echo "vorlik: the demo's window did not appear" >&2; exit 1; }
xdotool windowfocus "$win" # no window manager: focus the window directly
sleep 1.5                  # the console slides in over 0.75 s

# One command after another, as a user would type them (the console starts open).
say() { xdotool type --delay 40 "$1"; sleep 0.2; }
say "console.blend = 0.6"; xdotool key Return
say "triangle.size = 1.3"; xdotool key Return
say "con"; xdotool key Tab; sleep 0.2
say "overlay"; xdotool key Return
say "add 1 2.5"; xdotool key Return
say "foo"; xdotool key Return
xdotool key Tab # on the empty line: every name, variables then functions
say "tri"; xdotool key Tab
sleep 1

mkdir -p docs
import -window "$win" docs/screenshot.png
echo "$root/docs/screenshot.png"
