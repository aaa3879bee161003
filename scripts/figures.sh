#!/usr/bin/env bash
# Regenerates the figures of README.md: runs each command the README shows
# with output and prints it as "$ command" followed by what it printed, and
# draws the pictures of the README into OUT_DIR. Figures of speed depend on
# the machine and what else runs on it: put them in with that said.
#   scripts/figures.sh [OUT_DIR]
# OUT_DIR defaults to a new scratch folder; `scripts/figures.sh docs`
# refreshes the README's pictures in docs/. The commands write into OUT_DIR
# alone, which the printed commands call $scratch.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2
scratch=${1:-$(mktemp -d)}
mkdir -p "$scratch"

# Prints the command as the README writes it, then runs it; into_file
# FILE runs it with its stdout into FILE.
exec 3>&1
show() {
  local line="$*"
  printf '\n$ %s\n' "${line//$scratch/\$scratch}" >&3
  "$@"
}
into_file() {
  local file=$1 line
  shift
  line="$* > $file"
  printf '\n$ %s\n' "${line//$scratch/\$scratch}"
  "$@" > "$file"
}

echo "# figures of $(build/app/ai_test --version), $(date -u +%Y-%m-%dT%H:%MZ), $(nproc --all) CPUs, load $(cut -d' ' -f1 /proc/loadavg)"

echo "## Try this"
show build/app/ai_test bench --seconds 3
show build/app/ai_test map pack maps/example-5x5.txt "$scratch/5x5.map"
show build/app/ai_test trace "$scratch/5x5.map" --tank 112,112 --png "$scratch/5x5.png"
cp "$scratch/5x5.png" "$scratch/trace-5x5.png"

echo "## bench"
show build/app/ai_test bench --seconds 3 --phases
show build/app/ai_test bench --seconds 2 --json

echo "## compare: two runs of the same build"
into_file "$scratch/old.jsonl" build/app/ai_test bench --seconds 8 --json
into_file "$scratch/new.jsonl" build/app/ai_test bench --seconds 8 --json
# compare names its files: as the README does, $scratch.
show build/app/ai_test compare "$scratch/old.jsonl" "$scratch/new.jsonl" | sed "s|$scratch|\$scratch|g" || true

echo "## map"
show build/app/ai_test trace maps/death.txt --tank 48,48 2>&1 || true
show build/app/ai_test map import maps/den201d-small.txt "$scratch/den201d.map" --ring
into_file "$scratch/open.txt" printf 'type octile\nheight 4\nwidth 5\nmap\n.....\n.....\n.....\n.....\n'
show build/app/ai_test map import "$scratch/open.txt" "$scratch/open.map"
show build/app/ai_test trace "$scratch/open.map" --tank 112,80 2>&1 || true

echo "## run"
into_file /dev/null build/app/ai_test run examples/duel.json --every 11 --frames "$scratch/duel" --scale 2
cp "$scratch/duel/frame-000011.png" "$scratch/run-duel-kill.png"

echo "## sweep (scripts/sweep.sh: the shipped maps and the open arenas)"
# The build's progress lines are no figure.
show scripts/sweep.sh "$scratch/sweep-plot.png" 2> /dev/null | grep -v '^\[ *[0-9]*%\]'

echo
echo "pictures: $scratch/trace-5x5.png $scratch/run-duel-kill.png $scratch/sweep-plot.png"
