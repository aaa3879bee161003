#!/usr/bin/env bash
# Runs the commands of README.md as printed: every line of its ```sh blocks,
# from a folder laid out as the repository (its maps/ and examples/ copied,
# build/ the build under test). Left out are the lines that set up and run
# the suite itself (scripts/, .ci/) and those that open a window (ai_test
# view). Fails when a command fails, when the trace of the "Try this" prints
# other than the README shows, or when anything is written into the
# repository's folder.
#
# The README's lines hand each other work only through files under
# $scratch, so a line waits for every earlier line that names one of its
# files and runs beside the others: the test takes as long as its longest
# chain of lines, not the sum of the README's bench seconds. A line that
# sets the shell's state (an assignment, `source`, `cd`, `export`) waits
# for all before it and runs in the shell every later line is started from.
#   tests/app/readme_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo" "$work/tmp"
cp -r "$source_dir/maps" "$source_dir/examples" "$repo/"
ln -s "$build_dir" "$repo/build"
# The README draws pictures; a build without Qt cannot (exit 77: skipped).
if ! QT_QPA_PLATFORM=offscreen "$build_dir/app/ai_test" trace "$source_dir/maps/death.map" --tank 48,48 \
  --png "$work/probe.png" > /dev/null 2>&1; then
  echo "this build draws no pictures: the README's commands are not for it"
  exit 77
fi

awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$source_dir/README.md" |
  grep -vE '^(bash )?(scripts|\.ci)/|ai_test view' > "$work/commands.sh" || true
grep -q '^build/app/ai_test trace \$scratch/5x5.map --tank 112,112' "$work/commands.sh" ||
  fail "no Try this trace among the README's commands"
echo "running $(grep -c . "$work/commands.sh") lines of README.md"

# run_line N LINE DEPENDENCIES...: line N once each line it depends on has
# passed; its exit status goes to $work/status.N when it ends.
run_line() {
  local n=$1 line=$2 status=0 d
  shift 2
  for d in "$@"; do
    until [ -e "$work/status.$d" ]; do sleep 0.05; done
    if [ "$(cat "$work/status.$d")" != 0 ]; then
      echo "not run: line $d before it failed" > "$work/err.$n"
      echo skipped > "$work/status.$n"
      return
    fi
  done
  (set -euo pipefail && eval "$line") > "$work/out.$n" 2> "$work/err.$n" < /dev/null || status=$?
  echo "$status" > "$work/status.$n.part" && mv "$work/status.$n.part" "$work/status.$n"
}

run_readme() {
  cd "$repo"
  export TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen
  local -A namers=()  # a file under $scratch: the lines so far that name it
  local -a lines
  local n=0 line name deps
  mapfile -t lines < "$work/commands.sh"
  for line in "${lines[@]}"; do
    n=$((n + 1))
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    if [[ $line =~ ^([A-Za-z_][A-Za-z0-9_]*=|(source|\.|cd|export|unset)[[:space:]]) ]]; then
      wait
      eval "$line" > "$work/out.$n" 2> "$work/err.$n" || {
        cat "$work/err.$n" >&2
        fail "README line failed: $line"
      }
      echo 0 > "$work/status.$n"
      continue
    fi
    deps=""
    for name in $(grep -oE '\$scratch/[A-Za-z0-9._-]+' <<< "$line" | sort -u); do
      deps+=" ${namers[$name]:-}"
      namers[$name]+=" $n"
    done
    # shellcheck disable=SC2086  # the dependencies are separate words
    run_line "$n" "$line" $deps &
  done
  wait
  for ((n = 1; n <= ${#lines[@]}; n++)); do
    [ -e "$work/status.$n" ] || continue
    if [ "$(cat "$work/status.$n")" != 0 ]; then
      tail -n 20 "$work/err.$n" >&2
      fail "README line $n failed (exit $(cat "$work/status.$n")): ${lines[n - 1]}"
    fi
    cat "$work/out.$n" >> "$work/out"
  done
}
(run_readme) || exit 1

# The README shows the trace's whole output; the program must print it so.
expected=$(awk '/^```text$/ { inside = 1; block = ""; next }
  /^```$/ { if (inside && block ~ /^cell 4 4\n/) { printf "%s", block; exit } inside = 0 }
  inside { block = block $0 "\n" }' "$source_dir/README.md")
[ -n "$expected" ] || fail "no trace output in the README"
grep -qF -- "$(head -n 1 <<< "$expected")" "$work/out" || fail "no trace output from the README's commands"
[[ $(cat "$work/out") == *"$expected"* ]] || fail "the trace printed otherwise than the README shows"

diff -r "$source_dir/maps" "$repo/maps" > /dev/null || fail "a README command wrote into maps/"
diff -r "$source_dir/examples" "$repo/examples" > /dev/null || fail "a README command wrote into examples/"
[ "$(ls -A "$repo" | tr '\n' ' ')" = "build examples maps " ] || fail "written into the repository: $(ls -A "$repo")"
echo "README.md: every command ran"
