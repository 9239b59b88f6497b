# Sourced by the scripts that run the demo on a virtual X display.
#
# start_xvfb DIR   starts Xvfb on a display nobody holds (Xvfb picks one with no
#                  lock file and names it on file descriptor 3 once it accepts
#                  clients), sets xvfb_pid and exports DISPLAY. DIR keeps the
#                  display number. Returns non-zero when no server came up.
# demo_window      waits up to 30 s for the demo's window and prints its id.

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
  timeout 30 xdotool search --sync --onlyvisible --name '^Vorlik Demo$' | head -1
}
