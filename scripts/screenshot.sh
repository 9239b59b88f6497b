#!/usr/bin/env bash
# Makes docs/screenshot.png from the real demo: runs it on a virtual X display
# (Xvfb) in a fresh working directory, types a few commands into the console
# and captures the 800x600 window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=OFF >/dev/null
cmake --build build/demo -j 4 --target vorlik-demo >&2
demo=$root/build/demo/source/demo/vorlik-demo

work=$(mktemp -d) # no "cvar.ini": every variable starts at its default
xvfb="" demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display itself and names it on file descriptor 3 once ready.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "vorlik: could not start Xvfb" >&2; exit 1; }
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY

(cd "$work" && exec "$demo" >/dev/null) &
demo_pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vorlik Demo$' | head -1)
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
