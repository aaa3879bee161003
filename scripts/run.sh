#!/usr/bin/env bash
# Sets up, builds and starts the bench: the main window where a display
# exists, otherwise the headless bench for ten seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  status=0
  build/app/ai_test || status=$?
  # 2: the display named in the environment cannot be reached.
  [ "$status" -eq 2 ] || exit "$status"
fi
exec build/app/ai_test bench --seconds 10
