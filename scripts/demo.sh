#!/usr/bin/env bash
# Builds a demo and starts it in run/, where its "cvar.ini" stays between runs.
# Usage: scripts/demo.sh [glfw|classic|glut|glfw-vulkan|sdl2|sdlrenderer|c|tty] [arguments for the demo...]
#   glfw, the default: vorlik-glfw-demo on GL 3.3 core, in extended mode;
#   classic: vorlik-demo, the GLUT demo in classic mode (glut: the same);
#   glfw-vulkan: vorlik-glfw-vulkan-demo, GLFW with a Vulkan swapchain;
#   sdl2: vorlik-sdl2-demo on OpenGL ES 3.0; sdlrenderer: vorlik-sdlrenderer-demo
#   on SDL_Renderer's software renderer, with no GL; c: vorlik-c-demo, a game
#   written in C on SDL_Renderer; tty: vorlik-tty-demo, the console on this
#   terminal, with no window.
# With no display (DISPLAY unset) the demo runs on a virtual X display (Xvfb):
# the script writes a screenshot of the running demo, prints the file's path,
# and keeps the demo running until interrupted (Ctrl-C ends demo and display).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/packages.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=OFF -DVORLIK_BENCH=OFF >/dev/null
target=vorlik-glfw-demo dir=glfw-gl3 title="Vorlik GLFW Demo"
case "${1:-}" in
  glfw) shift ;;
  classic|glut) shift; target=vorlik-demo dir=glut-gl1 title="Vorlik Demo" ;;
  c) shift; target=vorlik-c-demo dir=c-sdlrenderer title="Vorlik C Demo" ;;
  glfw-vulkan) shift; target=vorlik-glfw-vulkan-demo dir=glfw-vulkan title="Vorlik GLFW Vulkan Demo" ;;
  sdl2) shift; target=vorlik-sdl2-demo dir=sdl2-es3 title="Vorlik SDL2 Demo" ;;
  sdlrenderer) shift; target=vorlik-sdlrenderer-demo dir=sdl2-sdlrenderer title="Vorlik SDL_Renderer Demo" ;;
  tty) shift; target=vorlik-tty-demo dir=terminal title="" ;;
esac
cmake --build build/demo -j 4 --target "$target" >&2
demo=$root/build/demo/examples/$dir/$target
mkdir -p run
cd run
if [ -z "$title" ]; then # the terminal's demo needs no display
  exec "$demo" "$@"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$demo" "$@"
fi

source "$root/scripts/xvfb.sh"
on_xvfb "$(mktemp -d)"
echo "vorlik: no DISPLAY; running the demo on the virtual X display $DISPLAY (Xvfb)" >&2

"$demo" "$@" &
demo_pid=$!
if [ -z "$(demo_window "$title")" ]; then
  echo "vorlik: the demo's window did not appear" >&2
  exit 1
fi
sleep 1.5 # the console slides in over 0.75 s
shot=$root/run/${target#vorlik-}-screenshot.png
import -window root "$shot"
echo "$shot"
echo "vorlik: the demo keeps running on $DISPLAY until interrupted (Ctrl-C)" >&2
wait "$demo_pid"
