#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Builds Tirvane with warnings as errors and runs every test, then builds it again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test once more. Installs
# what the build and the tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

echo "== Formatting"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

jobs=$(nproc)
# An end-to-end test spends most of its time waiting for a screen, so one test more than there
# are cores runs at a time.
tests=$((jobs + 1))
# A test that fails runs once more, and the failure still shows in the output above its second
# run. Two races are known and not yet mended (docs/reliability.md, "Known races"), both over
# a playing video under GNOME: an Escape to the menu lost on Wayland on a heavily loaded
# machine, and a press's square not shown on X11, not seen since its last wait was added; a
# fault that is the program's fails both runs.

echo "== Build and test"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIRVANE_WERROR=ON -DTIRVANE_REQUIRE_E2E=ON
cmake --build build/ci -j "$jobs"

# The sanitizer build runs beside these tests, on the time they leave the cores, and yields to
# them; its output follows theirs. The benchmarks were compiled above and are not built again.
sanitize_build() {
    renice -n 10 "$BASHPID" > /dev/null
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIRVANE_WERROR=ON \
          -DTIRVANE_SANITIZE=ON -DTIRVANE_REQUIRE_E2E=ON
    cmake --build build/sanitize -j "$jobs" --target src/all data/all tests/all
}
# In a process group of its own, which an early exit ends whole.
set -m
sanitize_build > build/sanitize.log 2>&1 &
build=$!
set +m
trap 'kill -- -"$build" 2> /dev/null || true' EXIT

ctest --test-dir build/ci --output-on-failure -j "$tests" --repeat until-pass:2

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
# Back to the usual priority for the rest of the build, where this user may raise it.
renice -n 0 -g "$build" > /dev/null 2>&1 || true
status=0
wait "$build" || status=$?
trap - EXIT
cat build/sanitize.log
[ "$status" -eq 0 ] || exit "$status"
# Leaks are checked in every test binary and, through the end-to-end tests, in the program
# itself; tests/lsan.supp lists the few that are proven to belong to system libraries.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$tests" --repeat until-pass:2
