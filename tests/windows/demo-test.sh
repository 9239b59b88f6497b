#!/usr/bin/env bash
# The Windows demo as a real program: started under Wine on the X display in
# $DISPLAY, driven by xdotool, judged by its standard output, its exit status
# and the "cvar.ini" it writes (CR LF line ends) and reads back on its next start;
# then with --extended: Ctrl-V pasting the Win32 clipboard (Wine fills it from
# the X CLIPBOARD, which xclip sets), and the history file read back by the next run.
# Usage: demo-test.sh <wine> <vorlik-demo.exe> <scratch directory>
set -uo pipefail
wine=$1 demo=$2 work=$3
: "${DISPLAY:?needs an X display}"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

demo_pid=
start_demo() { # $1: name of the run; more arguments go to the demo
  local name=$1
  shift
  "$wine" "$demo" "$@" >"$name.out" 2>"$name.err" &
  demo_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vorlik Demo$' 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    fail "$name: no window \"Vorlik Demo\" appeared"; cat "$name.err" >&2; return 1
  fi
  # No window manager: the focus is set directly. The console slides in for a
  # quarter of a second; keys typed before it is open are lost.
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 1.5
}

# Waits for the demo to end; sets status (124 when it did not end within 30 s).
wait_demo() {
  local i
  for i in $(seq 1 300); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$demo_pid" 2>/dev/null; then
    kill "$demo_pid"; wait "$demo_pid" 2>/dev/null; status=124
  else
    wait "$demo_pid"; status=$?
  fi
}

banner=$(printf '%s\r\n' "Vorlik GLUT Example App version 0.500000" \
  "Written by the vorlik developers" "New releases: see the vorlik project's home page" "" \
  "PRESS ESCAPE TO EXIT " "(console variables are not saved if this is not done)...")
records() { # console.blend, triangle.size
  printf '2 console.overlay 0.750000\r\n2 console.blend %s\r\n1 console.max_lines 200\r\n2 triangle.size %s\r\n' "$1" "$2"
}

# First run: the console starts open; type an assignment, then Escape.
if start_demo first; then
  xdotool type --delay 30 "triangle.size = 2"
  xdotool key --delay 30 Return Escape
  wait_demo
  [ "$status" -eq 0 ] && pass "first run: exit status 0" || fail "first run: exit status $status"
  # Standard output is in text mode too: the banner with CR LF, nothing else.
  [ "$(cat first.out)" == "$banner" ] && pass "first run: the banner alone on standard output" ||
    { fail "first run: standard output differs from the banner"; od -c first.out | head -20 >&2; }
  if [ "$(cat cvar.ini 2>/dev/null)" == "$(records 0.750000 2.000000)" ]; then
    pass "first run: cvar.ini holds the typed size, with CR LF line ends"
  else
    fail "first run: cvar.ini is not as expected"; od -c cvar.ini 2>&1 | head -20 >&2
  fi
  lines=$(wc -l <cvar.ini 2>/dev/null || echo 0)
  [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' cvar.ini)" -eq "$lines" ] &&
    pass "first run: all $lines lines of cvar.ini end in CR LF" || fail "first run: a line without CR LF"
fi

# Second run: the saved size is read back on Windows; Escape saves it again.
cp cvar.ini first.ini 2>/dev/null
inode=$(stat -c %i cvar.ini 2>/dev/null)
if start_demo second; then
  xdotool key --delay 30 Escape
  wait_demo
  [ "$status" -eq 0 ] && pass "second run: exit status 0" || fail "second run: exit status $status"
  # The save replaces the file, so a new inode shows that it was written.
  if [ "$(stat -c %i cvar.ini 2>/dev/null)" != "$inode" ] && cmp -s cvar.ini first.ini; then
    pass "second run: loaded triangle.size 2 and saved the same bytes"
  else
    fail "second run: cvar.ini changed (not read back)"; od -c cvar.ini 2>&1 | head -20 >&2
  fi
fi

# Third run, extended: two lines pasted from the clipboard run; a typed line too.
if start_demo third --extended; then
  # xclip in the foreground (-quiet), so that it can be ended here and holds no
  # output pipe of the test run; it owns the selection once it has read its input.
  printf 'triangle.size = 0.5\nconsole.max_lines = 90\n' >clip.txt
  xclip -quiet -selection clipboard -i clip.txt </dev/null >/dev/null 2>&1 &
  clip_pid=$!
  for _ in $(seq 50); do
    [ "$(xclip -selection clipboard -o 2>/dev/null | head -c 13)" == "triangle.size" ] && break
    sleep 0.1
  done
  xdotool key --delay 30 ctrl+v
  xdotool type --delay 30 "console.blend = 0.5"
  xdotool key --delay 30 Return Escape
  wait_demo
  kill "$clip_pid" 2>/dev/null; wait "$clip_pid" 2>/dev/null
  [ "$status" -eq 0 ] && pass "third run: exit status 0" || fail "third run: exit status $status"
  # The records in any order: extended mode's own variables, and the string
  # variable the extended demo declares, join those the earlier runs saved.
  saved=$(printf '2 console.overlay 0.750000\r\n1 console.log 0\r\n1 console.font_size 12\r\n2 console.blend 0.500000\r\n1 console.max_lines 90\r\n2 triangle.size 0.500000\r\n4 player.name Player\\20One\r\n' | sort)
  [ "$(sort cvar.ini 2>/dev/null)" == "$saved" ] && pass "third run: Ctrl-V pasted the clipboard's two lines" ||
    { fail "third run: cvar.ini is not as expected"; od -c cvar.ini 2>&1 | head -20 >&2; }
  history=$(printf 'triangle.size = 0.5\r\nconsole.max_lines = 90\r\nconsole.blend = 0.5\r\n')
  [ "$(cat console_history.txt 2>/dev/null)" == "$history" ] &&
    pass "third run: console_history.txt holds the commands, with CR LF line ends" ||
    { fail "third run: console_history.txt is not as expected"; od -c console_history.txt 2>&1 | head -20 >&2; }
fi

# Fourth run, extended: Up goes past this run's commands into the third run's.
if start_demo fourth --extended; then
  xdotool type --delay 30 "console.blend = 0.25"
  xdotool key --delay 30 Return Up Up Return Escape # "console.blend = 0.5" again
  wait_demo
  [ "$status" -eq 0 ] && pass "fourth run: exit status 0" || fail "fourth run: exit status $status"
  grep -q "^2 console.blend 0.500000" cvar.ini 2>/dev/null &&
    pass "fourth run: Up reached the third run's command" ||
    { fail "fourth run: the third run's command was not recalled"; cat cvar.ini >&2; }
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the demo's stderr:" >&2
  cat ./*.err >&2
  exit 1
fi
echo "windows demo: all checks passed"
