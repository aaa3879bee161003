#!/usr/bin/env bash
# Makes the figures of docs/files.md on reading long inputs: the wall time
# and peak memory of `ai_test run` on a recorded session of 300,000 frames
# (a key held in every frame) and of `run --expect` against a 40 MB expected
# state (a map one tile wide, a row per tile). Prints each file's size, then
# "$ command" and "SECONDS s PEAK MB" for each run.
#   scripts/input_figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2
ai_test=$PWD/build/app/ai_test
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
with open(os.path.join(work, "session.json"), "w") as f:
    f.write('{"map": {"width": 2, "height": 1, "tiles": [[0, 0]]}, "frames": 300000, "keys": [')
    f.write(", ".join(f'{{"frame": {n}, "down": [39]}}' for n in range(1, 300001)))
    f.write("]}")
with open(os.path.join(work, "small.json"), "w") as f:
    f.write('{"map": {"width": 2, "height": 1, "tiles": [[0, 0]]}}')
rows = 8_000_000
with open(os.path.join(work, "narrow-state.json"), "w") as f:
    f.write('{"map": {"height": %d, "tiles": [' % rows)
    f.write(", ".join(["[0]"] * rows))
    f.write('], "width": 1}}')
PY
for file in session.json narrow-state.json; do
  echo "$file: $(stat -c %s "$work/$file" | awk '{ printf "%.1f", $1 / 1e6 }') MB"
done

# measure COMMAND...: its wall time and its peak resident memory.
measure() {
  local line="$*"
  line=${line//$work\//}
  echo "\$ ${line//$PWD\//}"
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"{time.monotonic() - start:.2f} s {peak:.0f} MB")
PY
}
measure "$ai_test" run "$work/session.json"
measure "$ai_test" run "$work/small.json" --expect "$work/narrow-state.json"
