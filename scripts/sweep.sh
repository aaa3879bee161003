#!/usr/bin/env bash
# Sets up and builds, generates the open arenas, then sweeps the default
# map, the shipped maps and the arenas (scripts/sweep_maps.sh) and draws
# the plot.
#   scripts/sweep.sh [PLOT.png] [extra sweep arguments, e.g. --seconds 5 or --json]
# The table (or the JSON lines) is all that goes to stdout, so that
#   scripts/sweep.sh --json > new.jsonl
# feeds `ai_test compare`; the build's log goes to stderr. The arenas (text
# sources and maps) go to build/arenas/ and the plot, unless PLOT.png names
# another file (relative to the folder the script is called from), to
# build/sweep-plot.png: nothing the repository tracks is written.
set -euo pipefail
plot=build/sweep-plot.png
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  plot=$(realpath -m -- "$1")
  shift
fi
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2

list=$(scripts/sweep_maps.sh)
mapfile -t maps <<<"$list"

exec build/app/ai_test sweep "${maps[@]}" --plot "$plot" "$@"
