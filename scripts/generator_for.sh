#!/usr/bin/env bash
# Prints the CMake generator option for a build folder: Ninja for a new one,
# nothing for one that exists, which keeps the generator it was made with
# (CMake refuses another). Ninja starts a file's compile as soon as the
# file's own inputs are there, while Make waits for every library the
# file's target links; with the long kernel files that kept one core idle
# for minutes on a two-core machine.
#   cmake -S . -B DIR $(scripts/generator_for.sh DIR) ...
set -euo pipefail
if [ ! -f "$1/CMakeCache.txt" ]; then
  echo "-G Ninja"
fi
