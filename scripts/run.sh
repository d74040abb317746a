#!/usr/bin/env bash
# Installs what is missing, builds, and starts Nubrik on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
# The window needs X11, where the global panic key can be grabbed (XWayland will do).
if [ -z "${DISPLAY:-}" ]; then
  echo "nubrik: no display (set DISPLAY to an X server to start the window)" >&2
  exit 2
fi
exec build/nubrik
