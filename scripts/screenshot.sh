#!/usr/bin/env bash
# Makes docs/screenshot.png from the real demo, and docs/screenshot-extended.png
# from the GLFW host in extended mode: runs each on a virtual X display (Xvfb)
# in a fresh working directory, types a few commands into the console and
# captures the 800x600 window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=OFF -DVORLIK_BENCH=OFF >/dev/null
cmake --build build/demo -j 4 --target vorlik-demo vorlik-glfw-demo >&2
demo=$root/build/demo/examples/glut-gl1/vorlik-demo
glfw_demo=$root/build/demo/examples/glfw-gl3/vorlik-glfw-demo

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
kill "$demo_pid" 2>/dev/null || true
wait "$demo_pid" 2>/dev/null || true

# Extended mode: capitals as typed, each line echoed, colours, a selection.
rm -f "$work/cvar.ini"
(cd "$work" && exec "$glfw_demo" >/dev/null) &
demo_pid=$!
win=$(demo_window "Vorlik GLFW Demo")
[ -n "$win" ] || { echo "vorlik: the GLFW host's window did not appear" >&2; exit 1; }
xdotool windowfocus "$win"
sleep 1.5
say 'player.name = "The Big One"'; xdotool key Return
say "player.name"; xdotool key Return
say "echo Hello World"; xdotool key Return
say "console.blnd"; xdotool key Tab; sleep 0.2; xdotool key ctrl+u
say "foo = 1"; xdotool key Return
# Shift-drag over the echoed words: the newest rows sit just over the prompt.
xdotool mousemove --window "$win" 5 334 keydown shift sleep 0.2 mousedown 1 sleep 0.1 \
  mousemove --window "$win" 200 352 sleep 0.1 mouseup 1 keyup shift
say "console.bl"
sleep 1
import -window "$win" docs/screenshot-extended.png
echo "$root/docs/screenshot-extended.png"
