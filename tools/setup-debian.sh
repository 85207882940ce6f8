#!/usr/bin/env bash
# Installs, when missing, every Debian package that building, running and testing need.
# With --assets, also what the asset generators in tools/ need (Python with numpy, Cairo and
# FontForge, the font the text face is made from, and the Ogg Vorbis encoder).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libfreetype-dev libpng-dev libvorbis-dev libtinyxml2-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth python3 locales valgrind
)
if [ "${1:-}" = "--assets" ]; then
  packages+=(python3-numpy python3-cairo python3-fontforge fonts-comfortaa vorbis-tools)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
