#!/usr/bin/env bash
# Runs the program on emulated CPUs: Haswell (AVX2 without AVX-512 or GFNI)
# and Nehalem (neither AVX2 nor GFNI), so that the choice a CPU's features
# make is tried on this machine too. On each: `--version --verbose` names
# the tracer auto runs there, every tracer the CPU has traces maps of each
# form's sizes exactly as the literal tracer does natively, the ones it
# lacks are refused with exit 2 naming what is missing, and the example runs
# print what they print natively. Skipped (77) without qemu-x86_64 or on
# another machine.
#   tests/app/cpu_dispatch_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
ai_test=$build_dir/app/ai_test

if [ "$(uname -m)" != x86_64 ] || ! command -v qemu-x86_64 > /dev/null; then
  echo "no qemu-x86_64 on an x86-64 machine: no emulated CPUs to run on"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A w x h map in a ring of walls, every seventh inner cell a wall.
make_map() {
  local w=$1 h=$2
  {
    echo "author \"dispatch\""
    echo "size $w $h"
    echo "tiles chars"
    awk -v w="$w" -v h="$h" 'BEGIN {
      for (r = 1; r <= h; ++r) {
        line = ""
        for (c = 1; c <= w; ++c) {
          wall = c == 1 || r == 1 || c == w || r == h || (c * 3 + r * 5) % 7 == 0
          line = line (wall ? "#" : ".")
        }
        print line
      }
    }'
  } > "$work/$w-$h.txt"
  "$ai_test" map pack "$work/$w-$h.txt" "$work/$w-$h.map" > /dev/null
}

# The chessboard, the lanes of 8, 16 and 32 bits, the bit order, the column
# wave and the plain lanes' sizes; the tank near the target and far from it.
maps=(20-15 50-7 40-15 10-31 12-20 100-40 16-15)
for m in "${maps[@]}"; do make_map "${m%-*}" "${m#*-}"; done
tanks=(112,112 304,208 48,80)

on_cpu() {
  local cpu=$1
  shift
  qemu-x86_64 -cpu "$cpu" "$@" 2> "$work/err" || return $?
}

for cpu_auto in Haswell:avx2 Nehalem:plain; do
  cpu=${cpu_auto%:*} auto=${cpu_auto#*:}
  version=$(on_cpu "$cpu" "$ai_test" --version --verbose) || fail "$cpu: --version --verbose failed"
  grep -qx "tracer $auto" <<< "$version" || fail "$cpu: --version --verbose says '$version'"
  for tracer in auto literal frontier plain avx2 gfni avx512; do
    runs=yes
    case $cpu:$tracer in
      Haswell:gfni) runs=no needs=GFNI ;;
      Haswell:avx512) runs=no needs=AVX-512BW ;;
      Nehalem:avx2 | Nehalem:gfni | Nehalem:avx512) runs=no needs=AVX2 ;;
    esac
    if [ $runs = no ]; then
      status=0
      on_cpu "$cpu" "$ai_test" trace "$work/20-15.map" --tank 112,112 --tracer "$tracer" > /dev/null || status=$?
      [ $status = 2 ] || fail "$cpu: --tracer $tracer exits $status, not 2"
      grep -q "$needs" "$work/err" || fail "$cpu: the refusal of $tracer does not name $needs: $(cat "$work/err")"
      continue
    fi
    for m in "${maps[@]}"; do
      for tank in "${tanks[@]}"; do
        want=$("$ai_test" trace "$work/$m.map" --tank "$tank" --tracer literal) || true
        got=$(on_cpu "$cpu" "$ai_test" trace "$work/$m.map" --tank "$tank" --tracer "$tracer") || true
        [ "$got" = "$want" ] || fail "$cpu: --tracer $tracer on $m with the tank at $tank differs from the literal trace"
      done
    done
  done
  for example in duel head_on wall; do
    got=$(on_cpu "$cpu" "$ai_test" run "$source_dir/examples/$example.json") || fail "$cpu: run $example failed"
    [ "$got" = "$(cat "$source_dir/examples/$example.out")" ] || fail "$cpu: run $example differs from $example.out"
  done
  echo "ok $cpu: auto is $auto"
done
