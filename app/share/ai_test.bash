# bash completion of ai_test: its commands, and each command's options.
# Both are read from the program's own --help, so that they follow every
# option a build has; file names are completed everywhere else.

# The names under "Commands:" or the option names under "Options:" of one
# help page on stdin.
_ai_test_listed() {
  awk -v heading="$1:" '
    $0 == heading { listing = 1; next }
    /^$/ { listing = 0 }
    listing && heading == "Commands:" { print $1 }
    listing && heading == "Options:" {
      for (i = 1; i <= NF; i++) {
        name = $i; sub(/,$/, "", name)
        if (name !~ /^-/) break
        if (!seen[name]++) print name  # "--version" and "--version --verbose" are two rows
      }
    }'
}

# The route tracers this build has, as a refused --tracer names them:
# "unknown tracer '?' (auto, literal, frontier, plain or avx2)".
_ai_test_tracers() {
  "$1" trace --tracer '?' 2>&1 | sed -n "s/.*unknown tracer '?' (\(.*\)).*/\1/p" | sed 's/,/ /g; s/ or / /g'
}

_ai_test() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local program=${COMP_WORDS[0]}
  local -a command=()
  local i
  # The command words typed so far: "bench", or "map" and "pack".
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) break ;;
      *) command+=("${COMP_WORDS[i]}") ;;
    esac
    [ "${command[0]}" = map ] && [ ${#command[@]} -lt 2 ] || break
  done
  COMPREPLY=()
  if [ "${COMP_WORDS[COMP_CWORD - 1]}" = --tracer ]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_ai_test_tracers "$program")" -- "$cur")
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$("$program" "${command[@]}" --help 2>/dev/null | _ai_test_listed Options)" -- "$cur")
  elif [ "$COMP_CWORD" -eq 1 ] || { [ "${command[0]}" = map ] && [ "$COMP_CWORD" -eq 2 ]; }; then
    mapfile -t COMPREPLY < <(compgen -W "$("$program" "${command[@]}" --help 2>/dev/null | _ai_test_listed Commands)" -- "$cur")
  fi
  # Nothing listed: bash completes a file name (complete -o default).
}

complete -o default -F _ai_test ai_test
