#!/usr/bin/env bash
# Makes the figures of docs/comparing-builds.md: this build against an
# older one (OLD_PROGRAM, e.g. an older commit's build/app/ai_test) on the
# default map, by both yardsticks: three runs of `compare --run` (time, in
# paired rounds), one of this build against itself, and two of
# `compare --run --instructions` (exact counts), after this build's count
# per phase.
# Each command is printed as "$ command", then what it printed (stderr's
# progress left out).
#   scripts/compare_figures.sh OLD_PROGRAM [ROUNDS]
set -euo pipefail
old=$(realpath -- "${1:?usage: scripts/compare_figures.sh OLD_PROGRAM [ROUNDS]}")
rounds=${2:-5}
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2
new=build/app/ai_test

# Prints the command and its output as the docs write them: OLD_PROGRAM as
# $old, this build by its path from the repository.
show() {
  local line="$*"
  printf '\n$ %s\n' "${line//$old/\$old}"
  "$@" 2> >(grep -v ': round \| instructions of ' >&2) | sed -e "s|$old|\$old|g" -e "s|$PWD/||g"
}

echo "# $($new --version), $(date -u +%Y-%m-%dT%H:%MZ), $(nproc --all) CPUs, load $(cut -d' ' -f1 /proc/loadavg)"
echo "## time: paired rounds"
for run in 1 2 3; do
  show "$new" compare --run "$old" --rounds "$rounds"
done
echo "## time: the same build against itself"
show "$new" compare --run "$new" --rounds "$rounds"
echo "## instructions: exact"
show "$new" bench --instructions --frames 20000
for run in 1 2; do
  show "$new" compare --run "$old" --instructions
done
