#!/usr/bin/env bash
# Host benchmarks, run by hand (not by CI): start-up beside a bare web-view window (the floor),
# panic-key latency, and memory with and without hardware acceleration. Builds what it needs,
# starts its own X server, session bus and window manager, and prints the figures.
#   bench/host/run.sh [startup] [panic] [memory]    (all three when none is named)
# Knobs: RUNS (start-ups per program, 10), TOGGLES (hide/show cycles, 200), GAP_MS (pause
# after each state, 50), MEMORY_RUNS (starts per acceleration mode, 3), COMPOSITOR=1 (run with
# xcompmgr, as on a usual desktop: the window then takes an RGBA visual and, by default, ALWAYS),
# BASELINE=FILE (an earlier build of nubrik-test, run beside this one as "before", for
# before/after figures under the same load).
set -euo pipefail
cd "$(dirname "$0")/../.."
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(startup panic memory)

if [ -z "${NUBRIK_BENCH_SESSION:-}" ]; then
  echo "== building" >&2
  cmake -S . -B build >/dev/null
  cmake --build build -j8 --target nubrik-test >/dev/null
  cmake -S bench/host -B build/bench-host >/dev/null
  cmake --build build/bench-host -j8 >/dev/null
  # Copies, so that a rebuild of the tree meanwhile does not pull them from under a run.
  cp build/nubrik-test build/bench-host/nubrik-test
  cp build/web/index.html build/bench-host/index.html
  if [ -n "${BASELINE:-}" ]; then cp "$BASELINE" build/bench-host/nubrik-before; else rm -f build/bench-host/nubrik-before; fi
  # The session's bus daemon is chatty about the accessibility bus; keep real errors.
  NUBRIK_BENCH_SESSION=1 xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" "${benches[@]}" \
    2> >(grep -v -e '^dbus-daemon' -e '^SpiRegistry' >&2)
  exit
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
cm=
trap 'kill $wm $cm 2>/dev/null; wait $wm $cm 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if [ "${COMPOSITOR:-}" = 1 ]; then
  # As the window tests' desktop: a root colour to show through, then the compositor.
  xsetroot -solid '#c7d2dc'
  xcompmgr >/dev/null 2>&1 &
  cm=$!
  sleep 0.3
  echo "-- with a compositor (xcompmgr)"
fi

probe=build/bench-host/host_probe
for bench in "${benches[@]}"; do
  echo "-- load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
  case "$bench" in
    startup)
      # bare+page: our page in the bare window, which tells the page's own cost from the host's.
      echo "== start-up: process start to window mapped and to the page's first script (ms)"
      before=()
      [ -x build/bench-host/nubrik-before ] && before=(before=build/bench-host/nubrik-before)
      # Under a compositor the application takes ALWAYS by itself; the bare window gets the
      # same policy, as in the memory benchmark.
      same_policy=()
      [ "${COMPOSITOR:-}" = 1 ] && same_policy=(NUBRIK_HW_ACCEL=1)
      env "${same_policy[@]}" "$probe" startup "${RUNS:-10}" nubrik=build/bench-host/nubrik-test "${before[@]}" \
        bare+page=build/bench-host/bare_webview,build/bench-host/index.html \
        bare=build/bench-host/bare_webview ;;
    panic)
      echo "== panic key: XTest Alt+T to UnmapNotify (hide) and to MapNotify (show)"
      "$probe" panic "${TOGGLES:-200}" "${GAP_MS:-50}" build/bench-host/nubrik-test ;;
    memory)
      if [ "${COMPOSITOR:-}" = 1 ]; then
        echo "== memory and canvas under a compositor, RGBA visual: default (ALWAYS) and forced NEVER"
      else
        echo "== memory and canvas, hardware acceleration off and on"
      fi
      node bench/host/memory.mjs "${MEMORY_RUNS:-3}" build/bench-host/nubrik-test build/bench-host/bare_webview
      if [ -x build/bench-host/nubrik-before ]; then
        echo "-- the same for the baseline (before)"
        node bench/host/memory.mjs "${MEMORY_RUNS:-3}" build/bench-host/nubrik-before build/bench-host/bare_webview
      fi ;;
    *) echo "unknown benchmark: $bench (startup, panic, memory)" >&2; exit 2 ;;
  esac
  echo "-- load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
