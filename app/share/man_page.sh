#!/usr/bin/env bash
# Makes the man page of ai_test from the program's own help, so that the
# two never disagree: help2man reads `ai_test --help` and `--version`, and
# each command's --help follows as a section of its own.
#   app/share/man_page.sh PROGRAM OUT.1
set -euo pipefail
program=$1
out=$2
# The help pages are set as they are printed (.nf): narrow enough for the
# page's own indent on an 80-column terminal.
export COLUMNS=72

# The names listed under "Commands:" in a help page: the rows indented by
# two, not the continuation lines of a description that wraps.
commands_of() { awk '/^Commands:$/ { listing = 1; next } /^$/ { listing = 0 } listing && /^  [^ ]/ { print $1 }'; }

# A help page as preformatted roff: backslashes escaped, and no line may
# start with a dot or a quote, which roff would read as a request.
as_roff() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

# A command this build lacks (the view without Qt) has no help: no section.
section() {
  local help
  help=$("$program" "$@" --help 2>/dev/null) || return 0
  echo ".SS \"ai_test $*\""
  echo ".nf"
  as_roff <<< "$help"
  echo ".fi"
}

# The rows under a heading of a help page ("Exit status:"), as roff
# paragraphs: the term in bold, its text below.
rows_of() {
  awk -v heading="$1:" '
    $0 == heading { listing = 1; next }
    /^$/ { listing = 0 }
    listing && /^  [^ ]/ { term = $1; sub(/^  [^ ]+ +/, ""); printf ".TP\n.B %s\n%s\n", term, $0; next }
    listing { sub(/^ +/, ""); print }'
}

include=$(mktemp)
page=$(mktemp)
trap 'rm -f "$include" "$page"' EXIT
{
  echo "[EXIT STATUS]"
  "$program" --help | rows_of "Exit status"
  echo ".PP"
  echo "Each command's own statuses are listed in its section below."
  echo "[FILES]"
  echo ".TP"
  echo ".I share/ai_test/maps"
  echo "the maps that come with the program, under the installation prefix (beside the program, in"
  echo ".IR maps ,"
  echo "in a build folder); the default map of the window and the bench is"
  echo ".IR death.map ."
  echo ".TP"
  echo ".I share/ai_test/examples"
  echo "scenarios for"
  echo ".BR \"ai_test run\" ,"
  echo "each with what run prints for it"
  echo ".RI ( NAME.out )"
  echo "or the state it reaches"
  echo ".RI ( NAME.state.json )."
  echo ".TP"
  echo ".I share/bash-completion/completions/ai_test"
  echo "the bash completion of the commands, their options and the tracer names."
  echo "[SEE ALSO]"
  echo "Each command's"
  echo ".B \-\-help"
  echo "(the same text as its section here); the README and docs/ of the source tree."
  echo "[COMMANDS]"
  for command in $("$program" --help | commands_of); do
    section "$command"
    for sub in $("$program" "$command" --help | commands_of); do section "$command" "$sub"; done
  done
} > "$include"
help2man --no-info --section=1 --name="the test bench of a top-down tank battle game" \
  --include="$include" --output="$page" "$program"
# The program's help lists its exit statuses after its examples, which
# help2man keeps under EXAMPLES; the page has them in EXIT STATUS.
awk '/^\.SS "Exit status:"$/ { skip = 1; next } /^\.S[HS] / { skip = 0 } !skip' "$page" > "$out"
