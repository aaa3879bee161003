#!/usr/bin/env bash
# Sets up and builds, generates the open arenas, then sweeps the default
# map, the shipped maps and the arenas and draws the plot.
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

# An arena of N x N cells: N - 2 by N - 2 open ground in the grid text
# format, imported with the ring of hard walls around it.
arenas=build/arenas
mkdir -p "$arenas"
maps=()
for n in 64 256 1024; do
  inner=$((n - 2))
  awk -v n="$inner" 'BEGIN {
    printf "type octile\nheight %d\nwidth %d\nmap\n", n, n
    row = sprintf("%*s", n, ""); gsub(/ /, ".", row)
    for (i = 0; i < n; i++) print row
  }' >"$arenas/arena-$n.txt"
  build/app/ai_test map import "$arenas/arena-$n.txt" "$arenas/arena-$n.map" --ring >&2
  maps+=("$arenas/arena-$n.map")
done

exec build/app/ai_test sweep maps/death.map maps/den201d-small.map maps/den407-crop.map maps/maze-63.map \
  "${maps[@]}" --plot "$plot" "$@"
