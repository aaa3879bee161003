#!/usr/bin/env bash
# Makes the table of docs/speed.md: the frame's cost on the maps that
# scripts/sweep.sh sweeps (the shipped maps and open arenas, here of 16 to
# 1024 cells a side, each with the tracer the game picks), and on the
# default map with each tracer a user can name. Time comes from `ai_test sweep` (steady median frames a second,
# the first second left out) on TIME_CPU alone; instructions from `ai_test
# sweep --instructions` (valgrind, exact from run to run) on COUNT_CPU at
# the same time. Prints the table as the doc shows it, after a line naming
# the build, the date and the machine's load.
#   scripts/speed_table.sh [TIME_CPU] [COUNT_CPU] [SECONDS] [FRAMES]
# Defaults: CPUs 10 and 11, 4 seconds a map (at least 2: the first second
# is warm-up), 200 frames counted a map (a frame's count came out the same at 20).
set -euo pipefail
time_cpu=${1:-10}
count_cpu=${2:-11}
seconds=${3:-4}
frames=${4:-200}
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2
ai_test=build/app/ai_test
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tracers a user can name that this CPU runs, fastest first; valgrind's
# CPU has neither GFNI nor AVX-512, so counts stop at avx2.
tracers=()
for t in avx512 gfni avx2 plain frontier; do
  if "$ai_test" trace maps/death.map --tank 48,48 --tracer "$t" >/dev/null 2>&1; then tracers+=("$t"); fi
done
counted=()
for t in "${tracers[@]}"; do
  case $t in avx512 | gfni) ;; *) counted+=("$t") ;; esac
done

# The maps of scripts/sweep.sh, each with the tracer the game picks; the
# other tracers run on the default map alone. Time and counts run side by
# side, each on its own CPU.
list=$(scripts/sweep_maps.sh 16 32 48 64 256 1024)
mapfile -t maps <<<"$list"
timed() {
  taskset -c "$time_cpu" "$ai_test" sweep "${maps[@]}" --json --seconds "$seconds" >"$work/time-auto.jsonl"
  for t in "${tracers[@]}"; do
    taskset -c "$time_cpu" "$ai_test" sweep maps/death.map --json --seconds "$seconds" --tracer "$t" \
      >"$work/time-$t.jsonl"
  done
}
counts() {
  taskset -c "$count_cpu" "$ai_test" sweep "${maps[@]}" --instructions --json --frames "$frames" \
    >"$work/count-auto.jsonl"
  for t in "${counted[@]}"; do
    taskset -c "$count_cpu" "$ai_test" sweep maps/death.map --instructions --json --frames "$frames" --tracer "$t" \
      >"$work/count-$t.jsonl"
  done
}
timed 2>"$work/time.log" &
timing=$!
counts 2>"$work/count.log" || { cat "$work/count.log" >&2; exit 1; }
wait "$timing" || { cat "$work/time.log" >&2; exit 1; }

echo "Measured with $("$ai_test" --version), $(date -u +%Y-%m-%dT%H:%MZ), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc --all) CPUs, load $(cut -d' ' -f1 /proc/loadavg); time on CPU $time_cpu, $seconds s a map; counts on CPU $count_cpu, $frames frames a map."
echo
python3 - "$work" "$ai_test" "${tracers[@]}" <<'EOF'
import json, os, sys
work, ai_test, tracers = sys.argv[1], sys.argv[2], sys.argv[3:]

def rows(name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return []
    return [json.loads(line) for line in open(path) if line.strip().startswith("{")]

def key(row):
    return os.path.basename(row["map"])

def num(value, digits=0):
    return "–" if value is None else f"{value:,.{digits}f}"

def phase(count, name):
    return ((count.get("phases") or {}).get(name) or {}).get("instructions")

print("| map | cells | tracer | frames a second | ns a frame | ns a trace | instructions a frame | of which the ten traces |")
print("|---|---:|---|---:|---:|---:|---:|---:|")
counts = {key(r): r for r in rows("count-auto.jsonl")}
timed_auto = rows("time-auto.jsonl")
def line(time, count, tracer):
    cells = f"{time['width']} × {time['height']}"
    per = count.get("instructionsPerFrame") if count else None
    routes = phase(count, "routes") if count else None
    print(f"| {key(time)} | {cells} | {tracer} | {num(time.get('steadyMedian'))} | {num(time.get('frameNs'))} | "
          f"{num(time.get('traceNs'))} | {num(per)} | {num(routes)} |")
for time in timed_auto:
    count = counts.get(key(time))
    ran = time["context"]["tracer"] + (f", counted {count['context']['tracer']}" if count else "")
    line(time, count, f"auto ({ran})")
for t in tracers:
    for time in rows(f"time-{t}.jsonl"):
        count = rows(f"count-{t}.jsonl")
        line(time, count[0] if count else None, t)
EOF
