#!/usr/bin/env bash
# An install into a fresh prefix stands alone: run from another folder, the
# installed program finds its map and runs the examples from the installed
# data; the man page and the bash completion are there and work; a release
# install carries no debug information.
#   tests/app/install_test.sh CMAKE BUILD_DIR BUILD_TYPE WITH_MAN_PAGE
set -euo pipefail
cmake=$1 build=$2 build_type=$3 with_man=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
program=$prefix/bin/ai_test
data=$prefix/share/ai_test
for file in "$program" "$data/maps/death.map" "$data/maps/example-5x5.txt" "$data/examples/duel.json" \
  "$prefix/share/bash-completion/completions/ai_test"; do
  [ -f "$file" ] || fail "$file is not installed"
done
[ ! -e "$prefix/bin/maps" ] || fail "data beside the installed program: $prefix/bin/maps"

# From a folder that holds nothing of the program's.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
bench=$("$program" bench --seconds 1) || fail "bench --seconds 1 exited $?"
summary=$(printf '%s\n' "$bench" | tail -n 1)
case $summary in
  frames*" map 20x15 "*) ;;
  *) fail "bench summary: $summary" ;;
esac
traced=$("$program" trace "$data/maps/death.map" --tank 48,48)
[ "$traced" = "$("$build/app/ai_test" trace "$build/app/maps/death.map" --tank 48,48)" ] ||
  fail "the installed map traces otherwise than the build tree's"
[ "$(head -n 1 <<< "$traced")" = 'cell 2 2' ] || fail "trace: $(head -n 1 <<< "$traced")"
"$program" run "$data/examples/duel.json" > duel.out || fail "run of the installed duel"
cmp -s duel.out "$data/examples/duel.out" || fail "the installed duel's state differs from its duel.out"
# The installed examples are a suite the installed program passes, its own
# runs started from wherever it is installed.
"$program" check "$data/examples" > check.txt || fail "check of the installed examples: $(cat check.txt)"
[ "$(tail -n 1 check.txt)" = "5 passed, 0 failed" ] || fail "check of the installed examples: $(tail -n 1 check.txt)"
rm check.txt
[ -z "$(ls -A "$work/elsewhere" | grep -v '^duel.out$')" ] || fail "wrote into the folder it ran in: $(ls -A)"

# A release install is stripped of its debug information.
if [ "$build_type" != Debug ]; then
  if readelf -S "$program" | grep -q '\.debug_info'; then fail "the installed program has debug information"; fi
  readelf -S "$build/app/ai_test" | grep -q '\.debug_info' ||
    [ "$build_type" = Release ] || [ "$build_type" = MinSizeRel ] || fail "the build tree's program lost its debug information"
fi

# The man page holds every command's help.
if [ "$with_man" = ON ]; then
  page=$prefix/share/man/man1/ai_test.1
  [ -f "$page" ] || fail "no man page"
  commands=(bench check compare "map pack" "map import" run sweep trace)
  "$program" view --help > /dev/null 2>&1 && commands+=(view)  # a build without Qt has no view
  for command in "${commands[@]}"; do
    grep -q "^\.SS \"ai_test $command\"" "$page" || fail "the man page has no section for $command"
  done
  grep -q -- '--seconds S' "$page" || fail "the man page lacks bench's options"
  for heading in '"EXIT STATUS"' FILES '"SEE ALSO"'; do
    grep -q "^\.SH $heading" "$page" || fail "the man page has no $heading section"
  done
  grep -q '^\.B 5$' "$page" || fail "the man page's exit statuses lack 5"
  ! grep -q '^\.SS "Exit status:"' "$page" || fail "exit statuses left under EXAMPLES"
  grep -q 'share/ai_test/maps' "$page" || fail "the man page names no maps folder"
fi

# The completion lists the commands and a command's options, read from the
# installed program's help.
complete_words() {
  PATH=$prefix/bin:$PATH bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _ai_test
    printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/ai_test" "$@"
}
[ "$(complete_words ai_test be)" = bench ] || fail "completion of 'be': $(complete_words ai_test be)"
[ "$(complete_words ai_test bench --sec)" = --seconds ] || fail "completion of 'bench --sec'"
[ "$(complete_words ai_test map im)" = import ] || fail "completion of 'map im'"
[ "$(complete_words ai_test map import a.txt b.map --ri)" = --ring ] || fail "completion of 'map import --ri'"
[ "$(complete_words ai_test trace --t | sort | tr '\n' ' ')" = "--tank --target --tracer " ] ||
  fail "completion of 'trace --t': $(complete_words ai_test trace --t)"
[ "$(complete_words ai_test ch)" = check ] || fail "completion of 'ch': $(complete_words ai_test ch)"
[ "$(complete_words ai_test check examples --ti)" = --timeout ] || fail "completion of 'check --ti'"
[ -z "$(complete_words ai_test trace m)" ] || fail "a file name was completed as something else"
[ "$(complete_words ai_test --ver | tr '\n' ' ')" = "--version --verbose " ] ||
  fail "completion of '--ver': $(complete_words ai_test --ver | tr '\n' ' ')"
[ "$(complete_words ai_test bench --tracer "" | tr '\n' ' ')" = "auto literal frontier plain avx2 gfni avx512 " ] ||
  fail "completion of 'bench --tracer': $(complete_words ai_test bench --tracer "" | tr '\n' ' ')"
[ "$(complete_words ai_test run a.json --tracer f)" = frontier ] || fail "completion of 'run --tracer f'"
echo "install into $prefix: ok"
