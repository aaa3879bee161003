#!/usr/bin/env bash
# Runs the commands of README.md as printed: every line of its ```sh blocks,
# in order, in one shell, from a folder laid out as the repository (its
# maps/ and examples/ copied, build/ the build under test). Left out are
# the lines that set up and run the suite itself (scripts/, .ci/) and those
# that open a window (ai_test view). Fails when a command fails, when the
# trace of the "Try this" prints other than the README shows, or when
# anything is written into the repository's folder.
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

(cd "$repo" && TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen bash -euo pipefail "$work/commands.sh") \
  > "$work/out" 2> "$work/err" || { tail -n 20 "$work/err"; fail "a README command failed (exit $?)"; }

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
