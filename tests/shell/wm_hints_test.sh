#!/usr/bin/env bash
# Under a real X server (Xvfb) and window manager (openbox): the main window
# asks for no maximise and is offered none; the About window asks for
# neither minimise nor maximise and is offered no maximise (openbox keeps
# minimise for every dialog), and minimised all the same it comes back with
# its owner. Skips (status 77) with the reason when Xvfb, openbox, xprop or
# xdotool is not installed.
#   wm_hints_test.sh WM_WINDOWS_PROGRAM
set -uo pipefail
program=$1
for tool in Xvfb openbox xprop xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A free display: the server writes the number it took.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
number=$(head -n1 "$work/display")
[ -n "$number" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM
openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$program" 20 >"$work/windows" 2>"$work/program.log" &
pids+=($!)

# The window manager's allowed actions for the window named NAME, once set.
actions() {
  local id=""
  for _ in $(seq 100); do
    id=$(awk -v n="$1" '$1 == n {print $2}' "$work/windows")
    if [ -n "$id" ]; then
      local got
      got=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
      if echo "$got" | grep -q '_NET_WM_ACTION_CLOSE'; then
        echo "$got"
        return 0
      fi
    fi
    sleep 0.1
  done
  echo "no allowed actions for $1 (window ${id:-not shown})" >&2
  cat "$work/program.log" >&2
  return 1
}

status=0
main=$(actions frmMain) || exit 1
about=$(actions frmAbout) || exit 1
echo "frmMain: $main"
echo "frmAbout: $about"
if echo "$main" | grep -q 'MAXIMIZE'; then
  echo "FAIL: the main window can be maximised"
  status=1
fi
if ! echo "$main" | grep -q 'MINIMIZE'; then
  echo "FAIL: the main window cannot be minimised"
  status=1
fi
if echo "$about" | grep -q 'MAXIMIZE'; then
  echo "FAIL: the About window can be maximised"
  status=1
fi

# What each window asks of any window manager: the Motif hints' functions
# (second field) and decorations (third): minimise 0x8 and 0x20, maximise
# 0x10 and 0x40.
hints() { xprop -id "$(awk -v n="$1" '$1 == n {print $2}' "$work/windows")" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g'; }
read -r _ main_functions main_decorations _ < <(hints frmMain)
read -r _ about_functions about_decorations _ < <(hints frmAbout)
echo "frmMain Motif functions $main_functions decorations $main_decorations"
echo "frmAbout Motif functions $about_functions decorations $about_decorations"
if (( main_functions & 0x10 || main_decorations & 0x40 )); then
  echo "FAIL: the main window asks for a maximise button"
  status=1
fi
if (( about_functions & 0x18 || about_decorations & 0x60 )); then
  echo "FAIL: the About window asks for a minimise or maximise button"
  status=1
fi

# Minimised through the window manager, the About window and its owner
# come back.
state() { xprop -id "$(awk -v n="$1" '$1 == n {print $2}' "$work/windows")" WM_STATE | awk '/window state/ {print $3}'; }
xdotool windowminimize "$(awk '$1 == "frmAbout" {print $2}' "$work/windows")"
back=""
for _ in $(seq 50); do
  sleep 0.1
  if [ "$(state frmAbout)" = Normal ] && [ "$(state frmMain)" = Normal ]; then back=yes; break; fi
done
echo "after minimising the About window: frmAbout $(state frmAbout), frmMain $(state frmMain)"
if [ -z "$back" ]; then
  echo "FAIL: a minimised About window stays out of reach"
  status=1
fi
exit $status
