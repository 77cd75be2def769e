#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Builds Tirvane (Release) and runs the side-by-side benchmark against gromit-mpx, a minimal
# Xlib client and a bare Qt window on a private Xvfb, then on a headless sway and a virtual
# KWin beside a minimal Wayland client; then the in-process stamping benchmark.
# Installs what it needs first. Arguments go to bench/bench.py (--quick for a short run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh bench
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/release --target tirvane bench_qtfloor bench_stamp
bench/bench.py --tirvane build/release/src/tirvane --qt-floor build/release/bench/bench_qtfloor "$@"
# The same program on Wayland: a headless sway at scale 1 and 1.5 and a virtual KWin, beside
# qt-floor, a minimal wl_shm client and gromit-mpx through Xwayland. KWin's helpers are the
# end-to-end tests' own; without KWin's protocols they are not built and its rows are skipped.
quick=()
[[ " $* " == *" --quick "* ]] && quick=(--quick)
kwin=build/release/bench/kwin
if cmake --build build/release --target kwinshot kwininput kwinwallpaper 2>/dev/null; then
    export TIRVANE_KWINSHOT=$kwin/kwinshot TIRVANE_KWININPUT=$kwin/kwininput \
        TIRVANE_KWINWALLPAPER=$kwin/kwinwallpaper
fi
bench/waybench.py --tirvane build/release/src/tirvane --qt-floor build/release/bench/bench_qtfloor \
    "${quick[@]}"
echo
echo "## In-process stamping (offscreen)"
QT_QPA_PLATFORM=offscreen build/release/bench/bench_stamp -median 5
