#!/usr/bin/env bash
# Cross-builds what needs no Qt for 64-bit Windows into build-windows (the
# core, build-windows/app/ai_test.exe with maps/ beside it, the tests) and
# runs the tests under Wine (scripts/test.sh --windows): the command tests
# start ai_test.exe, the golden trace and run cases among them. Safe to run
# again.
set -euo pipefail
cd "$(dirname "$0")/.."

# GoogleTest, CLI11 and nlohmann-json as sources and headers for the cross
# compiler.
packages=(cmake make ninja-build g++-mingw-w64-x86-64-posix wine64 libgtest-dev libcli11-dev nlohmann-json3-dev)
scripts/install_packages.sh "${packages[@]}"

build_dir=$PWD/build-windows
mkdir -p "$build_dir"
# The same prefix the toolchain file gives the test runs, quiet.
export WINEPREFIX=$build_dir/wineprefix WINEDEBUG=-all
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Once per build folder, without a display and without the offer to
  # download Mono and Gecko, which no test needs.
  env -u DISPLAY -u WAYLAND_DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" "$wine64" wineboot -i >/dev/null 2>&1
fi

# Release without debug information, as the ARM build: the code the
# Linux build runs, compiled in about two thirds of the time -g takes.
cmake -S . -B "$build_dir" $(scripts/generator_for.sh "$build_dir") --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVORLENT_RELEASE_DEBUG_INFO=OFF \
  -DVORLENT_BUILD_SHELL=OFF -DVORLENT_BUILD_APP=ON -DVORLENT_BUILD_TESTS=ON -DVORLENT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
# One wineserver, with Wine's own services, for the whole run. Left to
# itself the server exits whenever no Wine process is left, and the next
# test starts another one, and the services with it: they inherit that
# test's output pipe and hold it open until they end, so CTest waited for
# that test 30 to 100 s (the stalls seen on two cores), and a test starting
# while the server went down was now and then dropped ("recvmsg: Connection
# reset by peer"). Here the server stays, and its services are started by
# a program whose output goes nowhere.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# A server left from an earlier run of this folder's prefix (one ended by
# force) would refuse the new one.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1
# A test that fails is run once more, in case wineserver still loses a
# start; a fault of ours fails both runs.
ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --timeout 600 --repeat until-pass:2
