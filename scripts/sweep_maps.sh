#!/usr/bin/env bash
# Prints the maps a sweep covers, one path a line: the default map, the
# shipped maps and open arenas of N x N cells (default 64, 256 and 1024),
# which it first makes in build/arenas/ (text sources and maps) with an
# ai_test that is already built.
#   scripts/sweep_maps.sh [N...]
set -euo pipefail
cd "$(dirname "$0")/.."

# An arena of N x N cells: N - 2 by N - 2 open ground in the grid text
# format, imported with the ring of hard walls around it.
arenas=build/arenas
mkdir -p "$arenas"
echo maps/death.map maps/den201d-small.map maps/den407-crop.map maps/maze-63.map | tr ' ' '\n'
sizes=("$@")
[ $# -gt 0 ] || sizes=(64 256 1024)
for n in "${sizes[@]}"; do
  inner=$((n - 2))
  awk -v n="$inner" 'BEGIN {
    printf "type octile\nheight %d\nwidth %d\nmap\n", n, n
    row = sprintf("%*s", n, ""); gsub(/ /, ".", row)
    for (i = 0; i < n; i++) print row
  }' >"$arenas/arena-$n.txt"
  build/app/ai_test map import "$arenas/arena-$n.txt" "$arenas/arena-$n.map" --ring >&2
  echo "$arenas/arena-$n.map"
done
