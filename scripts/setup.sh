#!/usr/bin/env bash
# Installs whatever is missing to build Tirvane (and, with "test", to run every test) on
# Debian or Ubuntu. Safe to run again: it installs nothing that is already there.
set -euo pipefail

purpose=${1:-run}

build=(cmake ninja-build g++ qt6-base-dev libgl-dev libx11-dev fontconfig)
tests=(xvfb xdotool x11-utils x11-xserver-utils xcompmgr openbox imagemagick python3
       python3-xlib strace desktop-file-utils appstream binutils-mingw-w64-x86-64 clang-format)

wanted=("${build[@]}")
[ "$purpose" = test ] && wanted+=("${tests[@]}")

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
# The menu is in Japanese: without a font that covers it, it would show empty boxes.
if ! command -v fc-list >/dev/null || [ -z "$(fc-list :lang=ja 2>/dev/null)" ]; then
    missing+=(fonts-ipafont-gothic)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
