#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into BUILD_DIR (default: build). Safe to run again.
#   scripts/setup.sh [BUILD_DIR] [extra CMake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

# Qt Charts' CMake package needs Qt OpenGL's, which Debian ships apart.
# GNU parallel and Python run the test of a suite split by parallel and
# read its JUnit XML back (tests/app/check/check_split_test.sh).
packages=(cmake make ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libqt6test6 qt6-charts-dev libqt6charts6
          libqt6opengl6-dev nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox x11-utils xdotool fonts-dejavu-core
          help2man parallel python3 valgrind qemu-user)
scripts/install_packages.sh "${packages[@]}"

build_dir=${1:-build}
shift || true
jobs=$(nproc)
cmake -S . -B "$build_dir" $(scripts/generator_for.sh "$build_dir") -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
