#!/usr/bin/env bash
# Builds vorlik for 64-bit Windows with mingw-w64 and runs the Windows test
# suite under Wine on a virtual display of its own, the real demo included.
# Installs what it needs (Debian packages) when missing. Everything it builds,
# freeglut and GoogleTest for Windows and the Wine prefix included, stays in
# build/windows/ and is reused by the next run.
# Usage: scripts/windows.sh            (VORLIK_JOBS=<n> limits the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows
deps=$out/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${VORLIK_JOBS:-$(nproc)}
started=$SECONDS
step() { echo "== windows: $* ($((SECONDS - started)) s)"; }
mkdir -p "$out"

# ---- packages --------------------------------------------------------------
step "packages"
scripts/packages.sh demo # the Linux build tools, Xvfb, xdotool
# Wine's X11 driver loads the X extension libraries at run time; fonts-wine
# and fonts-liberation give it the fonts a Windows system has.
windows_packages="mingw-w64 wine wine64 fonts-wine fonts-liberation libgtest-dev dpkg-dev
  xvfb xdotool xclip x11-utils libgl1-mesa-dri libxrender1 libxrandr2 libxi6 libxcursor1 libxxf86vm1
  libxinerama1 libxcomposite1 libxfixes3"
missing=()
for p in $windows_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "vorlik: run as root or install sudo; needed: ${missing[*]}" >&2; exit 1; }
    sudo=sudo
  fi
  echo "vorlik: installing ${missing[*]}" >&2
  t=$SECONDS
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  echo "vorlik: installed in $((SECONDS - t)) s" >&2
fi

# ---- freeglut for Windows, from Debian's source package -----------------------
. scripts/debian-source.sh
freeglut_build() {
  local src
  debian_source freeglut "$out/freeglut-src" --skip-patches
  src=$out/freeglut-src/freeglut
  # Static, named glut with <GL/glut.h>, as a GLUT program expects it.
  cmake -S "$src" -B "$out/freeglut-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
    -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_DEMOS=OFF >/dev/null
  cmake --build "$out/freeglut-build" -j "$jobs" >/dev/null
  cmake --install "$out/freeglut-build" >/dev/null
}
if [ ! -f "$deps/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" ] || [ ! -f "$deps/include/GL/glut.h" ]; then
  step "freeglut (apt-get source freeglut, static build)"
  freeglut_build
fi

# ---- GoogleTest for Windows, from /usr/src/googletest --------------------------
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  step "GoogleTest from /usr/src/googletest"
  cmake -S /usr/src/googletest -B "$out/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$out/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$out/gtest-build" >/dev/null
fi

# ---- the library, the demo and the tests -------------------------------------
step "cross-build (library, vorlik-demo.exe, tests)"
cmake -S . -B "$out/vorlik" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORLIK_WINDOWS_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIK_TEST=ON -DVORLIK_DEMO=ON -DVORLIK_BENCH=OFF >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
grep "^-- Windows:" "$out/configure.log" || true
cmake --build "$out/vorlik" -j "$jobs"

# ---- a virtual display and a Wine prefix -------------------------------------
xvfb_pid=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "vorlik: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "vorlik: Xvfb did not start"; cat "$out/xvfb.log"; exit 1; }

export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEARCH=win64
wine64=/usr/lib/wine/wine64
[ -x $wine64 ] || wine64=wine64
# No Mono or Gecko installers: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.vorlik-ready" ]; then
  step "Wine prefix"
  rm -rf "$WINEPREFIX"
  $wine64 wineboot --init >/dev/null 2>&1 || true
  # Wine has no Courier New, the console's face; Liberation Mono has its metrics.
  $wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ \
    /d 'Liberation Mono' /f >/dev/null 2>&1
  # A crashing test ends at once instead of waiting in Wine's debugger.
  $wine64 reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
    /f >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.vorlik-ready"
fi
# One server for all the test programs, and Wine's own services started now:
# started by the first test, they would keep its output pipe open, and ctest
# would wait for them to end.
wineserver -p
$wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

# ---- the tests ---------------------------------------------------------------
step "tests under Wine"
if [ -s "$out/vorlik/windows-skipped-tests.txt" ]; then
  echo "not built for Windows (see docs/WINDOWS.md):"
  sed 's/^/  /' "$out/vorlik/windows-skipped-tests.txt"
fi
status=0
ctest --test-dir "$out/vorlik" -L windows --output-on-failure -j "$jobs" || status=$?
step "done"
exit $status
