#!/usr/bin/env bash
# A suite in a scratch folder through the real program: its JUnit file read
# back by a JUnit reader (Python's xml.etree) with the right counts, and the
# suite split by GNU parallel over two local slots, one `check` per case,
# whose merged lines give the verdict one `check` gives. Skipped (exit 77)
# where parallel or python3 is missing.
#   tests/app/check/check_split_test.sh AI_TEST EXAMPLES_DIR
set -euo pipefail
ai_test=$1 examples=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in parallel python3; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed: scripts/setup.sh installs it"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp -r "$examples" cases
# One broken state and one case without its expected file.
python3 - << 'PY'
import json
path = "cases/session-cave.state.json"
state = json.load(open(path))
state["tanks"][0]["x"] += 1
json.dump(state, open(path, "w"))
PY
rm cases/wall.out

# The JUnit file, read back.
status=0
"$ai_test" check cases --junit results.xml > one.txt || status=$?
[ "$status" -eq 5 ] || fail "check exited $status, not 5"
python3 - << 'PY' || fail "the JUnit file does not hold the suite's counts"
import xml.etree.ElementTree as ET
suite = ET.parse("results.xml").getroot().find("testsuite")
cases = suite.findall("testcase")
counts = {k: int(suite.get(k)) for k in ("tests", "failures", "errors", "skipped")}
assert counts == {"tests": 5, "failures": 1, "errors": 1, "skipped": 0}, counts
assert [c.get("name") for c in cases] == ["cases/" + n for n in
    ("duel", "head_on", "session-cave", "session-duel", "wall")], [c.get("name") for c in cases]
assert cases[2].find("failure").get("message").startswith("tanks[0].x: expected "), cases[2].find("failure").attrib
assert cases[4].find("error").get("message").startswith("no expected file"), cases[4].find("error").attrib
assert all(float(c.get("time")) > 0 for c in cases)
PY

# The same suite split: one check per case, two at a time on this machine
# (-S 2/: is two slots on the local host; a list of hosts spreads it
# wider), the lines kept in the cases' order.
find cases -name '*.json' ! -name '*.state.json' | sort > list.txt
split_status=0
parallel --will-cite -k -S 2/: "$ai_test" check {} < list.txt > split.txt || split_status=$?
# parallel's status: how many of its jobs failed.
[ "$split_status" -eq 2 ] || fail "parallel says $split_status jobs failed, not 2"
grep -vE '^[0-9]+ passed, ' split.txt > split_lines.txt
grep -vE '^[0-9]+ passed, ' one.txt > one_lines.txt
diff one_lines.txt split_lines.txt || fail "the split suite's lines differ from one check's"
# The merge of docs/check.md: the closing lines added up, exit 5 when any failed.
merge_status=0
merged=$(awk '/^[0-9]+ passed, [0-9]+ failed/ { p += $1; f += $3 }
  END { print p " passed, " f " failed"; exit f > 0 ? 5 : 0 }' split.txt) || merge_status=$?
[ "$merged" = "$(tail -n 1 one.txt)" ] || fail "merged '$merged', one check '$(tail -n 1 one.txt)'"
[ "$merge_status" -eq "$status" ] || fail "the merge exits $merge_status, one check $status"
echo "one check and the split by parallel: $merged"
