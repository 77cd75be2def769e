#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Builds Tirvane (Release) and runs the side-by-side benchmark against gromit-mpx, a minimal
# Xlib client and a bare Qt window on a private Xvfb; then the in-process stamping benchmark.
# Installs what it needs first. Arguments go to bench/bench.py (--quick for a short run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh bench
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build/release --target tirvane bench_qtfloor bench_stamp
bench/bench.py --tirvane build/release/src/tirvane --qt-floor build/release/bench/bench_qtfloor "$@"
echo
echo "## In-process stamping (offscreen)"
QT_QPA_PLATFORM=offscreen build/release/bench/bench_stamp -median 5
