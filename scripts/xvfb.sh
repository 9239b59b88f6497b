# Sourced by the scripts that run the demo on a virtual X display.
#
# start_xvfb DIR   starts Xvfb on a display nobody holds (Xvfb picks one with no
#                  lock file and names it on file descriptor 3 once it accepts
#                  clients), sets xvfb_pid and exports DISPLAY. DIR keeps the
#                  display number. Returns non-zero when no server came up.
# demo_window [TITLE]  waits up to 30 s for the demo's window (titled TITLE,
#                  "Vorlik Demo" by default) and prints its id.
# on_xvfb DIR      what the demo scripts share: on exit or interrupt, stops the
#                  demo ($demo_pid) and Xvfb and removes DIR; then start_xvfb DIR.

start_xvfb() {
  local file=$1/xvfb-display
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  [ -s "$file" ] || return 1
  DISPLAY=":$(head -1 "$file")"
  export DISPLAY
}

demo_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "^${1:-Vorlik Demo}\$" | head -1
}

on_xvfb() {
  xvfb_pid="" demo_pid=""
  scratch=$1
  trap 'if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
        if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
        wait 2>/dev/null || true
        rm -rf "$scratch"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  start_xvfb "$scratch" || { echo "vorlik: could not start Xvfb" >&2; exit 1; }
}
