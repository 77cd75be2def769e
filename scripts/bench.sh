#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Builds Tirvane (Release) and runs the side-by-side benchmark against gromit-mpx, a minimal
# Xlib client and a bare Qt window on a private Xvfb, then on a headless sway beside a minimal
# Wayland client; then the in-process stamping benchmark.
# Installs what it needs first. Arguments go to bench/bench.py (--quick for a short run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh bench
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/release --target tirvane bench_qtfloor bench_stamp
bench/bench.py --tirvane build/release/src/tirvane --qt-floor build/release/bench/bench_qtfloor "$@"
# The same program on Wayland: a headless sway at scale 1 and 1.5, beside qt-floor and a
# minimal wl_shm client.
quick=()
[[ " $* " == *" --quick "* ]] && quick=(--quick)
bench/waybench.py --tirvane build/release/src/tirvane --qt-floor build/release/bench/bench_qtfloor \
    "${quick[@]}"
echo
echo "## In-process stamping (offscreen)"
QT_QPA_PLATFORM=offscreen build/release/bench/bench_stamp -median 5
