#!/usr/bin/env bash
# Prints, for each folder of the sources, the folders whose headers it
# includes: "folder -> folder folder ...", read from the #include "..." lines
# of the files git tracks. A folder is the first part of a path, or the first
# two under app/ and tests/ (app/cli, tests/support). With a commit
# (scripts/include_floors.sh d0be22b) the figures are those of that commit.
#
# Usage: scripts/include_floors.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:-}"

# git grep names each hit "COMMIT:path:line" with a commit, "path:line" without.
git grep -I -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' ${commit:+"$commit"} -- \
  '*.h' '*.hpp' '*.cpp' '*.cc' |
  awk -v commit="$commit" '
    function folder(path,   parts, n) {
      n = split(path, parts, "/")
      if (n == 1) return "."
      if ((parts[1] == "app" || parts[1] == "tests") && n > 2) return parts[1] "/" parts[2]
      return parts[1]
    }
    {
      line = $0
      if (commit != "") line = substr(line, length(commit) + 2)
      colon = index(line, ":")
      from = folder(substr(line, 1, colon - 1))
      included = line
      sub(/^[^"]*"/, "", included)
      sub(/".*$/, "", included)
      to = folder(included)
      if (to != from) edges[from] = edges[from] " " to
      seen[from] = 1
    }
    END {
      for (f in seen) {
        n = split(edges[f], list, " ")
        delete unique
        out = ""
        for (i = 1; i <= n; ++i) unique[list[i]] = 1
        m = 0
        for (t in unique) sorted[++m] = t
        # A small insertion sort: awk has no portable sort.
        for (i = 2; i <= m; ++i) {
          v = sorted[i]
          for (j = i - 1; j >= 1 && sorted[j] > v; --j) sorted[j + 1] = sorted[j]
          sorted[j + 1] = v
        }
        for (i = 1; i <= m; ++i) out = out " " sorted[i]
        print f " ->" (out == "" ? " (none)" : out)
      }
    }' |
  sort
