#!/usr/bin/env bash
# The speed of `ai_test check` on a suite of recorded cases: cases a second
# against --jobs, and what check costs per case beyond a bare `run` of it.
# The suite is made by mutating the keys of the examples' recorded sessions
# (a fixed seed, so every run makes the same suite); its expected states are
# written by `check --update`, as a person starting a suite would.
#   bench/check_speed.sh [AI_TEST] [CASES] [JOBS...]
# defaults: build/app/ai_test, 1000 cases, jobs 1 2 4 8. Prints a Markdown
# table. Times are wall times on whatever else the machine runs: each
# figure is the median of three rounds, the --jobs taken in turn within a
# round; with valgrind installed the instructions check itself spends per
# case (its runs left out) are counted beside a bare run's.
set -euo pipefail
cd "$(dirname "$0")/.."
ai_test=$(realpath "${1:-build/app/ai_test}")
cases=${2:-1000}
shift 2 || shift $# || true
jobs_list=("$@")
[ ${#jobs_list[@]} -gt 0 ] || jobs_list=(1 2 4 8)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
suite=$work/suite
mkdir -p "$suite"
python3 - "$suite" "$cases" examples/session-duel.json examples/session-cave.json << 'PY'
import json, random, sys
suite, count, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
scenarios = [json.load(open(path)) for path in sources]
rng = random.Random(32)
for k in range(count):
    scenario = json.loads(json.dumps(scenarios[k % len(scenarios)]))
    codes = sorted({c for entry in scenario["keys"] for c in entry["down"]})
    for entry in scenario["keys"]:
        if rng.random() < 0.3:
            entry["down"] = sorted(rng.sample(codes, rng.randint(0, min(3, len(codes)))))
    json.dump(scenario, open(f"{suite}/case-{k:04d}.json", "w"))
PY
"$ai_test" check "$suite" --update > /dev/null

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$(((${#@} + 1) / 2))p"; }

declare -A times
for round in 1 2 3; do
  for jobs in "${jobs_list[@]}"; do
    times[$jobs]+="$(seconds "$ai_test" check "$suite" --jobs "$jobs") "
  done
done

# A bare run of each of the first 200 cases (400 files), one after another, against
# check --jobs 1 on the same 200 cases.
few=$work/few
mkdir -p "$few"
for f in $(ls "$suite" | head -n 400); do cp "$suite/$f" "$few/"; done
bare_loop() { for f in "$few"/*.state.json; do "$ai_test" run "${f%.state.json}.json"; done; }
bare=() checked=()
for round in 1 2 3; do
  bare+=("$(seconds bare_loop)")
  checked+=("$(seconds "$ai_test" check "$few" --jobs 1)")
done
few_cases=$(ls "$few"/*.state.json | wc -l)

echo "| --jobs | seconds for $cases cases | cases a second | against --jobs 1 |"
echo "|---:|---:|---:|---:|"
one=""
for jobs in "${jobs_list[@]}"; do
  # shellcheck disable=SC2086
  t=$(median ${times[$jobs]})
  [ -n "$one" ] || one=$t
  printf '| %s | %.2f | %.0f | %.2f |\n' "$jobs" "$t" "$(echo "$cases / $t" | bc -l)" "$(echo "$one / $t" | bc -l)"
done
b=$(median "${bare[@]}") c=$(median "${checked[@]}")
echo
printf 'one case: bare run %.2f ms, in check --jobs 1 %.2f ms: check adds %.2f ms (%+.0f%%), over %d cases\n' \
  "$(echo "$b * 1000 / $few_cases" | bc -l)" "$(echo "$c * 1000 / $few_cases" | bc -l)" \
  "$(echo "($c - $b) * 1000 / $few_cases" | bc -l)" "$(echo "($c - $b) * 100 / $b" | bc -l)" "$few_cases"
if command -v valgrind > /dev/null; then
  one_case=$(ls "$few"/*.state.json | head -n 1)
  count() { valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/I *refs:/ { gsub(",", "", $NF); print $NF }'; }
  run_i=$(count "$ai_test" run "${one_case%.state.json}.json")
  # check's own process (its children uncounted) over the 200 cases.
  check_i=$(count "$ai_test" check "$few" --jobs 1)
  start_i=$(count "$ai_test" --version)
  printf 'instructions: a bare run %d, of which the program'"'"'s start (--version) %d; check itself %d per case (its runs left out)\n' \
    "$run_i" "$start_i" "$((check_i / few_cases))"
fi
