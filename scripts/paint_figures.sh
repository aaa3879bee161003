#!/usr/bin/env bash
# Makes the table of docs/view-zoom.md: what one picture of the view costs
# on the 256 x 256 arena (bench/view_paint_bench), at each zoom without the
# wave, with the same wave and with a new one. Time is the CPU time a
# picture, median of 5 repetitions; instructions a picture are counted under
# callgrind at 10% (WorldPainter::Paint's inclusive count over its calls in
# a 1.5-second run), where the short runs of the larger zooms would hold only
# the first picture, which draws the tile layer.
#   scripts/paint_figures.sh [CPU]   (default CPU 10)
set -euo pipefail
cpu=${1:-10}
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2
export QT_QPA_PLATFORM=offscreen
bench=build/bench/view_paint_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

taskset -c "$cpu" "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/time.json" 2>/dev/null
for case in wave:0/new:1 wave:1/new:0 wave:1/new:1; do
  taskset -c "$cpu" valgrind --tool=callgrind --callgrind-out-file="$work/${case//[:\/]/-}.out" \
    "$bench" --benchmark_filter="^PaintView/zoom%:10/$case\$" --benchmark_min_time=1.5 >/dev/null 2>&1
done

echo "Measured with $(build/app/ai_test --version), $(date -u +%Y-%m-%dT%H:%MZ), $(nproc --all) CPUs, load $(cut -d' ' -f1 /proc/loadavg), CPU $cpu."
echo
python3 - "$work" <<'PY'
import json, os, re, sys
work = sys.argv[1]
medians = {}
for b in json.load(open(os.path.join(work, "time.json")))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"]] = b["cpu_time"]  # in ms, the bench's unit

def paint_count(path):
    # Inclusive instructions of every call into WorldPainter::Paint, and the
    # calls: callgrind writes each call as "calls=N ..." then its cost line.
    names, callee, calls, cost, take = {}, None, 0, 0, False
    for line in open(path):
        m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
        if line.startswith("cfn="):
            if m.group(2): names[m.group(1)] = m.group(2)
            callee = names.get(m.group(1), "")
        elif line.startswith("fn=") and m and m.group(2):
            names[m.group(1)] = m.group(2)
        elif line.startswith("calls="):
            take = callee is not None and "WorldPainter::Paint(" in callee
            if take: calls += int(line.split("=")[1].split()[0])
        elif take:
            cost += int(line.split()[1])
            take = False
    return cost / calls if calls else None

def cell(zoom, wave, new):
    t = medians.get(f"PaintView/zoom%:{zoom}/wave:{wave}/new:{new}")
    if t is None:
        return ""
    text = f"{t:.2f} ms"
    if zoom == 10:
        n = paint_count(os.path.join(work, f"wave-{wave}-new-{new}.out"))
        if n:
            text += f", {n / 1e6:.1f} M instructions"
    return text

print("| zoom | no wave | same wave | new wave |")
print("|---|---|---|---|")
for zoom in (10, 41, 400):
    print(f"| {zoom}% | {cell(zoom, 0, 1)} | {cell(zoom, 1, 0)} | {cell(zoom, 1, 1)} |")
PY
