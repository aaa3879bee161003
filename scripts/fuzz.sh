#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS. Exits non-zero on the
# first finding; the input that caused it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh TARGET|all SECONDS [extra libFuzzer flags...]
# TARGET is map_loader, trace_diff, scenario, state (the expected states of
# `run --expect`), grid_map (the grid maps of
# `map import`), map_text (the text maps of `map pack`) or figure_file (the
# figure files of `compare`). Seeds come from
# fuzz/corpus/TARGET; what a run learns goes to build-fuzz/corpus/TARGET, so
# the seeds in the repository stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(map_loader trace_diff scenario state grid_map map_text figure_file)
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [libFuzzer flags...]   (targets: ${all_targets[*]})" >&2
  exit 2
fi
which=$1
seconds=$2
shift 2
if [ "$which" = all ]; then
  targets=("${all_targets[@]}")
else
  case " ${all_targets[*]} " in
    *" $which "*) targets=("$which") ;;
    *) echo "fuzz.sh: unknown target '$which' (targets: ${all_targets[*]})" >&2; exit 2 ;;
  esac
fi

packages=(clang-14 libclang-rt-14-dev cmake make ninja-build libcli11-dev nlohmann-json3-dev)
scripts/install_packages.sh "${packages[@]}"

build_dir=build-fuzz
jobs=${FUZZ_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" $(scripts/generator_for.sh "$build_dir") -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLENT_FUZZ=ON \
  -DVORLENT_BUILD_SHELL=OFF -DVORLENT_BUILD_TESTS=OFF -DVORLENT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
mkdir -p "$build_dir/findings"

# One target's run; its log is build-fuzz/TARGET.log.
run_target() {
  local t=$1 corpus="$build_dir/corpus/$1"
  mkdir -p "$corpus"
  # -max_len leaves room for maps larger than the seeds; -rss_limit_mb for
  # the 32767 x 32767 maps a file may declare.
  "$build_dir/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=4096 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$build_dir/findings/$t-" "${extra[@]}" "$corpus" "fuzz/corpus/$t" \
    >"$build_dir/$t.log" 2>&1
}

# The targets run side by side, so that `all` takes SECONDS however many
# targets there are; on fewer cores than targets each gets its share of the
# cores for that time. FUZZ_PARALLEL=N runs N at a time instead, each with
# a core of its own where there are N.
extra=("$@")
parallel=${FUZZ_PARALLEL:-${#targets[@]}}
failed=()
for ((i = 0; i < ${#targets[@]}; i += parallel)); do
  batch=("${targets[@]:i:parallel}")
  pids=()
  for t in "${batch[@]}"; do
    echo "fuzz: $t for ${seconds}s"
    run_target "$t" &
    pids+=($!)
  done
  for j in "${!batch[@]}"; do
    t=${batch[$j]}
    if wait "${pids[$j]}"; then
      grep -E '^stat::number_of_executed_units|^Done ' "$build_dir/$t.log" | sed "s/^/fuzz: $t: /"
    else
      tail -n 60 "$build_dir/$t.log" >&2
      echo "fuzz: $t FOUND A FAULT; input kept under $build_dir/findings/" >&2
      failed+=("$t")
    fi
  done
  [ ${#failed[@]} -eq 0 ] || exit 1
done
echo "fuzz: no findings"
