#!/usr/bin/env bash
# Makes the man page of ai_test from the program's own help, so that the
# two never disagree: help2man reads `ai_test --help` and `--version`, and
# each command's --help follows as a section of its own.
#   app/share/man_page.sh PROGRAM OUT.1
set -euo pipefail
program=$1
out=$2

# The names listed under "Commands:" in a help page.
commands_of() { awk '/^Commands:$/ { listing = 1; next } /^$/ { listing = 0 } listing { print $1 }'; }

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

include=$(mktemp)
trap 'rm -f "$include"' EXIT
{
  echo "[COMMANDS]"
  for command in $("$program" --help | commands_of); do
    section "$command"
    for sub in $("$program" "$command" --help | commands_of); do section "$command" "$sub"; done
  done
} > "$include"
help2man --no-info --section=1 --name="the test bench of a top-down tank battle game" \
  --include="$include" --output="$out" "$program"
