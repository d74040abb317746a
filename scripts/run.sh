#!/usr/bin/env bash
# Installs what is missing, builds, and starts Nubrik on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."
# The window needs X11, where the global panic key can be grabbed (XWayland will do).
if [ -z "${DISPLAY:-}" ]; then
  echo "nubrik: no display (set DISPLAY to an X server to start the window)" >&2
  exit 2
fi
scripts/setup.sh
# The program alone needs none of the test tools; a build folder that already has the
# tests keeps them.
testing=OFF
grep -qx 'BUILD_TESTING:BOOL=ON' build/CMakeCache.txt 2>/dev/null && testing=ON
BUILD_TESTING=$testing scripts/build.sh
exec build/nubrik
