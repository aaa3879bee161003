#!/usr/bin/env bash
# Sets up, builds and starts the bench: the main window where a display
# exists, otherwise the headless bench for ten seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/app/ai_test ]; then
  exec build/app/ai_test
fi
exec build/app/ai_test map show build/app/maps/death.map
