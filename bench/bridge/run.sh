#!/usr/bin/env bash
# Bridge calls per second in a burst from the page, and the host's memory around the bursts.
# CALLS (10000) per burst, BURSTS (5). Needs the test build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- node bench/bridge/burst.mjs 2>&1 |
  grep -vE '^(dbus-daemon|SpiRegistry)'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
