#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Installs whatever is missing to build Tirvane (with "test", to run every test too; with
# "bench", to run the side-by-side benchmark) on Debian or Ubuntu. Safe to run again: it installs nothing that is already there.
set -euo pipefail

purpose=${1:-run}

# libwayland-dev with pkg-config lets the window read the screen on Wayland; qt6-wayland is
# Qt's Wayland platform, which the program uses wherever WAYLAND_DISPLAY is set. At fractional
# Wayland scales the window adds a surface of its own to Qt's (qt6-base-private-dev) and sizes
# it through the viewporter protocol (wayland-protocols). qt6-translations-l10n holds Qt's own
# texts, such as the colour chooser's, in the user's language. libxcomposite-dev tells an X11
# compositing manager that composes from one that has stood aside for a full-screen window.
build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-wayland
       libgl-dev libx11-dev libxcb-shm0-dev libxcomposite-dev libwayland-dev wayland-protocols fontconfig
       qt6-translations-l10n)
# Linux Mint's desktops: Cinnamon, and MATE's marco and mate-panel; marco will not start
# without the mouse settings' schema, which comes with MATE's settings daemon's common files.
# mpv is the full-screen presentation the window is drawn over; dbus-x11 is on most desktops,
# and lets the toolkit start a session bus of its own where none is set; at-spi2-core is the
# accessibility bus a screen reader finds the window on. GNOME takes touch points from a
# remote desktop session only through a screen cast, which needs PipeWire (pipewire-bin).
# kscreen-doctor (libkf5screen-bin) turns KWin's outputs off, and changes their modes and
# scales, as Plasma's display settings do; it reaches KWin only through Qt 5's Wayland platform
# (qtwayland5).
tests=(xvfb xdotool x11-utils x11-xserver-utils xcompmgr openbox picom xfwm4 dbus-daemon
       imagemagick python3 python3-xlib strace gdb desktop-file-utils appstream
       binutils-mingw-w64-x86-64 clang-format sway swaybg grim dpkg-dev lintian reuse
       mandoc groff-base locales ibus ibus-mozc
       gnome-shell python3-gi gir1.2-gdkpixbuf-2.0 pipewire-bin
       kwin-wayland kwin-x11 kwin-style-breeze dbus-bin plasma-wayland-protocols
       libkf5screen-bin qtwayland5 cinnamon marco mate-panel mate-settings-daemon-common libglib2.0-bin
       mpv dbus-x11 at-spi2-core)

# The Wayland half runs on a headless sway (swaybg for its wallpaper, grim for its screen
# copies, Xwayland for gromit-mpx, which xhost opens to the bench's user) and a virtual KWin,
# and builds its pointer and its floor client with wayland-scanner; every program of the bench
# gets a session bus of its own (dbus-daemon).
bench=(xvfb xdotool xcompmgr python3 python3-xlib gromit-mpx gcc libx11-dev dbus-daemon
       sway swaybg grim util-linux libwayland-dev wayland-protocols xwayland
       x11-xserver-utils kwin-wayland kwin-style-breeze dbus-bin plasma-wayland-protocols)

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

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The language tests start the program in a Japanese session, whose locale must exist.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    echo "Generating the ja_JP.UTF-8 locale"
    "${sudo[@]}" sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen \
        || echo 'ja_JP.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen
fi
