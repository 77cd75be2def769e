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

echo "== Build and test"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIRVANE_WERROR=ON -DTIRVANE_REQUIRE_E2E=ON
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIRVANE_WERROR=ON \
      -DTIRVANE_SANITIZE=ON -DTIRVANE_REQUIRE_E2E=ON
cmake --build build/sanitize -j "$jobs"
# Leaks are checked in every test binary and, through the end-to-end tests, in the program
# itself; tests/lsan.supp lists the few that are proven to belong to system libraries.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure
