#!/usr/bin/env bash
# Cross-builds the core and the commands for 64-bit ARM Linux into
# build-arm64 and runs, under qemu-aarch64, the core's tests, those of the
# commands that trace and run (every golden trace and run case among them,
# compared byte for byte) and those of the command line and --tracer
# (scripts/test.sh --arm64). ARM runs the plain tracer; an emulator's time
# says nothing of speed, so no figure is taken here. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

# GoogleTest, CLI11 and nlohmann-json as sources and headers for the cross
# compiler.
packages=(cmake make ninja-build g++-aarch64-linux-gnu qemu-user libgtest-dev libcli11-dev nlohmann-json3-dev)
scripts/install_packages.sh "${packages[@]}"

# The test programs that run here (each one's tests carry its name as their
# label), and nothing else is built: no Qt, no benchmarks, no man page.
programs=(ground_tests world_tests ai_tests trace_alloc_tests sim_tests sim_alloc_tests trace_cli_tests run_cli_tests
          app_command_line_tests)
build_dir=build-arm64
cmake -S . -B "$build_dir" $(scripts/generator_for.sh "$build_dir") --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVORLENT_RELEASE_DEBUG_INFO=OFF -DVORLENT_BUILD_SHELL=OFF -DVORLENT_BUILD_APP=ON -DVORLENT_BUILD_TESTS=ON \
  -DVORLENT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target ai_test "${programs[@]}"
labels=$(IFS='|' && echo "${programs[*]}")
# The differential tests make a quarter of their seeded maps
# (tests/support/case_count.h): the emulated tracers run many times slower,
# and the whole set runs on x86 anyway.
VORLENT_RANDOM_MAP_DIVISOR=4 ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --timeout 600 --no-tests=error \
  -L "^($labels)\$"
