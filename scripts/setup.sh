#!/usr/bin/env bash
# Installs whatever is missing to build Tirvane (with "test", to run every test too; with
# "bench", to run the side-by-side benchmark) on Debian or Ubuntu. Safe to run again: it installs nothing that is already there.
set -euo pipefail

purpose=${1:-run}

# libwayland-dev with pkg-config lets the window read the screen on Wayland; qt6-wayland is
# Qt's Wayland platform, which the program uses wherever WAYLAND_DISPLAY is set.
build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-wayland libgl-dev libx11-dev
       libxcb-shm0-dev libwayland-dev fontconfig)
tests=(xvfb xdotool x11-utils x11-xserver-utils xcompmgr openbox picom xfwm4 dbus-daemon
       imagemagick python3 python3-xlib strace desktop-file-utils appstream
       binutils-mingw-w64-x86-64 clang-format sway swaybg grim dpkg-dev
       qt6-base-private-dev ibus ibus-mozc locales)

bench=(xvfb xdotool xcompmgr python3 python3-xlib gromit-mpx gcc libx11-dev)

wanted=("${build[@]}")
[ "$purpose" = test ] && wanted+=("${tests[@]}")
[ "$purpose" = bench ] && wanted+=("${bench[@]}")

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
# The menu is in Japanese: without a font that covers it, it would show empty boxes.
if ! command -v fc-list >/dev/null || [ -z "$(fc-list :lang=ja 2>/dev/null)" ]; then
    missing+=(fonts-ipafont-gothic)
fi

# The input-method test runs a Japanese session.
need_ja_locale=no
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    need_ja_locale=yes
fi

[ ${#missing[@]} -eq 0 ] && [ "$need_ja_locale" = no ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$need_ja_locale" = yes ]; then
    "${sudo[@]}" sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen \
        || echo 'ja_JP.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen
fi
