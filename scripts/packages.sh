#!/usr/bin/env bash
# Installs the Debian packages the given package sets need, when missing.
# Usage: scripts/packages.sh demo|test|bench|web|npm [more sets...]
set -euo pipefail

declare -A sets
sets[build]="cmake make g++ pkg-config libgl-dev libglu1-mesa-dev freeglut3-dev libfreetype-dev libfontconfig-dev fonts-liberation libgl1-mesa-dri libx11-dev libsodium-dev"
sets[demo]="xvfb x11-utils xdotool imagemagick libglfw3-dev libsdl2-dev libvulkan-dev mesa-vulkan-drivers glslang-tools"
sets[test]="libgtest-dev libbenchmark-dev libx11-dev libegl-dev libegl-mesa0 xvfb x11-utils xdotool xclip imagemagick clang libclang-rt-14-dev valgrind libglfw3-dev libsdl2-dev fonts-droid-fallback libsodium-dev libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers glslang-tools"
sets[bench]="libbenchmark-dev libgtest-dev libegl-dev libegl-mesa0 libimgui-dev libvulkan-dev mesa-vulkan-drivers glslang-tools"
# The web build and its browser tests (npm itself is the npm set, for a node without it).
sets[web]="emscripten nodejs chromium fonts-liberation fontconfig dpkg-dev debian-archive-keyring python3 xz-utils"
sets[npm]="npm"

wanted=${sets[build]}
for s in "$@"; do wanted="$wanted ${sets[$s]}"; done

missing=()
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "vorlik: please install these packages (Debian names): ${missing[*]}" >&2
  exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo=sudo; else
    echo "vorlik: run as root or install sudo; needed: ${missing[*]}" >&2; exit 1
  fi
fi
echo "vorlik: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
