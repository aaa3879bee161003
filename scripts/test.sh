#!/usr/bin/env bash
# Sets up, builds and runs every test. With --sanitize the same suite runs in
# a separate build under AddressSanitizer and UndefinedBehaviorSanitizer;
# with --windows a cross build for Windows runs its tests under Wine, and
# with --arm64 a cross build for 64-bit ARM Linux the core's and the golden
# cases' under qemu-aarch64.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windows" ]; then
  exec scripts/test_windows.sh
fi
if [ "${1:-}" = "--arm64" ]; then
  exec scripts/test_arm64.sh
fi
if [ "${1:-}" = "--sanitize" ]; then
  scripts/setup.sh build-asan -DVORLENT_SANITIZE=ON -DVORLENT_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  build_dir=build-asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # A quarter of the random trace cases (tests/support/case_count.h): the
  # full count runs in the plain build.
  export VORLENT_RANDOM_MAP_DIVISOR=4
else
  scripts/setup.sh build
  build_dir=build
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --timeout 600
