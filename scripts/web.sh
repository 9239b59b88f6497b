#!/usr/bin/env bash
# Builds the library and the web demo with emscripten into one folder
# (build/web/site: index.html, vorlik-web-demo.js and .wasm) and, with --test,
# runs the browser tests on it in headless Chromium; with --serve, serves the
# folder on 127.0.0.1 (port VORLIK_WEB_PORT, 8000) until interrupted.
# Installs what it needs (Debian packages; npm packages for the tests, into
# build/web/node_modules) when missing. FreeType for wasm is built from Debian's
# source package once and kept in build/web/deps.
# Usage: scripts/web.sh [--test] [--serve]     (VORLIK_JOBS=<n> limits the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/web
deps=$out/deps
site=$out/site
jobs=${VORLIK_JOBS:-$(nproc)}
started=$SECONDS
test=0 serve=0
for arg in "$@"; do
  case $arg in
    --test) test=1 ;;
    --serve) serve=1 ;;
    *) echo "usage: scripts/web.sh [--test] [--serve]" >&2; exit 2 ;;
  esac
done
step() { echo "== web: $* ($((SECONDS - started)) s)"; }
mkdir -p "$out"

# ---- packages --------------------------------------------------------------
step "packages"
scripts/packages.sh web
# A node from elsewhere may bring its own npm; Debian's node has it apart.
command -v npm >/dev/null 2>&1 || scripts/packages.sh npm
# Debian's emcc runs its JavaScript tools with the system's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# ---- FreeType for wasm, from Debian's source package ----------------------------
. scripts/debian-source.sh
if [ ! -f "$deps/lib/libfreetype.a" ] || [ ! -f "$deps/include/freetype2/ft2build.h" ]; then
  step "freetype (apt-get source freetype, static wasm build)"
  # Debian's patches applied, as in the desktop's libfreetype6. No optional
  # libraries: the console reads one TrueType file.
  debian_source freetype "$out/freetype-src"
  rm -rf "$out/freetype-build"
  emcmake cmake -S "$out/freetype-src/freetype" -B "$out/freetype-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    >"$out/freetype-configure.log" 2>&1 || { cat "$out/freetype-configure.log"; exit 1; }
  cmake --build "$out/freetype-build" -j "$jobs" >"$out/freetype-build.log" 2>&1 ||
    { tail -50 "$out/freetype-build.log"; exit 1; }
  cmake --install "$out/freetype-build" >/dev/null
fi

# ---- the library and the web demo --------------------------------------------
step "emscripten build (library, vorlik-web-demo)"
emcmake cmake -S . -B "$out/vorlik" -DCMAKE_BUILD_TYPE=Release -DVORLIK_TEST=OFF -DVORLIK_DEMO=OFF \
  -DVORLIK_BENCH=OFF -DVORLIK_INSTALL=OFF \
  -DVORLIK_GLFW_DEMO=OFF -DVORLIK_SDL2_DEMO=OFF -DVORLIK_SDLRENDERER_DEMO=OFF -DVORLIK_TTY_DEMO=OFF -DVORLIK_WEB_DEMO=ON \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; exit 1; }
grep "^-- Web demo font:" "$out/configure.log" || true
cmake --build "$out/vorlik" -j "$jobs"
rm -rf "$site" && mkdir -p "$site"
cp "$out/vorlik/examples/web-webgl2/index.html" "$out/vorlik/examples/web-webgl2/vorlik-web-demo.js" \
   "$out/vorlik/examples/web-webgl2/vorlik-web-demo.wasm" "$site/"
step "built $site"

# ---- the browser tests --------------------------------------------------------
if [ $test -eq 1 ]; then
  # puppeteer-core and what it needs, exactly as the lock file names them, from
  # the npm registry; installed again only when the lock file changes.
  if ! cmp -s tests/web/package-lock.json "$out/package-lock.json" || [ ! -d "$out/node_modules/puppeteer-core" ]; then
    step "npm ci (puppeteer-core)"
    cp tests/web/package.json tests/web/package-lock.json "$out/"
    (cd "$out" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
  # The glyph images of the desktop (fontconfig's face) and of the page (the
  # embedded face, FreeType for wasm), for the test to compare.
  step "glyph dumps (desktop and wasm)"
  cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DVORLIK_TEST=OFF -DVORLIK_DEMO=OFF \
    -DVORLIK_GLFW_DEMO=OFF -DVORLIK_SDL2_DEMO=OFF -DVORLIK_SDLRENDERER_DEMO=OFF -DVORLIK_TTY_DEMO=OFF -DVORLIK_BENCH=OFF -DVORLIK_INSTALL=OFF \
    -DVORLIK_WEB_DEMO=ON >"$out/native-configure.log" 2>&1 || { cat "$out/native-configure.log"; exit 1; }
  cmake --build "$out/native" -j "$jobs" --target vorlik-glyph-dump >"$out/native-build.log" 2>&1 ||
    { tail -50 "$out/native-build.log"; exit 1; }
  "$out/native/examples/web-webgl2/vorlik-glyph-dump" 12 24 >"$out/glyphs-desktop.txt"
  node "$out/vorlik/examples/web-webgl2/vorlik-glyph-dump.js" 12 24 >"$out/glyphs-web.txt"
  step "browser tests (headless Chromium)"
  NODE_PATH=$out/node_modules node tests/web/browser-test.js "$site" \
    "$out/glyphs-desktop.txt" "$out/glyphs-web.txt"
  step "done"
fi

if [ $serve -eq 1 ]; then
  port=${VORLIK_WEB_PORT:-8000}
  echo "vorlik: serving $site on http://127.0.0.1:$port/ (Ctrl-C ends)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
