#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: C++ unit tests, updater tests
# against a local HTTPS server, both again under ASan and UBSan, the fuzz targets for 30 s
# each, page tests in headless Chromium, and window tests in a real WebKitGTK window under
# Xvfb. Given part names (unit, updater, san, fuzz, page, gui), it runs only those parts after
# the set-up and the build.
set -uo pipefail
cd "$(dirname "$0")/.."
all_parts=(unit updater san fuzz page gui)
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=("${all_parts[@]}")
for p in "${parts[@]}"; do
  [[ " ${all_parts[*]} " == *" $p "* ]] || { echo "test.sh: no part '$p' (parts: ${all_parts[*]})" >&2; exit 2; }
done
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }
# A set-up or build that fails still ends with the summary line.
scripts/setup.sh --test || { echo "all: 0 passed, 1 failed (set-up)"; exit 1; }
BUILD_TESTING=ON scripts/build.sh || { echo "all: 0 passed, 1 failed (build)"; exit 1; }

logs=build/test-logs
mkdir -p "$logs"
passed=0 failed=0

count_ctest() {  # "100% tests passed, 0 tests failed out of 12"
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || { failed=$((failed + 1)); return; }  # ctest found or ran nothing
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + ${total:-0} - ${bad:-0})); failed=$((failed + ${bad:-0}))
}
count_node() {  # tap summary: "# pass N" / "# fail N"
  local p f
  p=$(grep -E '^# pass [0-9]+' "$1" | tail -n 1 | awk '{print $3}')
  f=$(grep -E '^# fail [0-9]+' "$1" | tail -n 1 | awk '{print $3}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
}

status=0
ctest_part() {  # name, title, then ctest's label selection
  local name=$1 title=$2; shift 2
  wants "$name" || return 0
  echo "== $title"
  (cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@") 2>&1 | tee "$logs/$name.log" || status=1
  count_ctest "$logs/$name.log"
}
ctest_part unit "unit tests" -LE updater
ctest_part updater "updater tests" -L updater

if wants san; then
  echo "== unit and updater tests under ASan and UBSan (build-san)"
  if cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBRIK_SANITIZE=ON >/dev/null &&
    cmake --build build-san -j"$(nproc)" --target unit_tests updater_tests >"$logs/san-build.log" 2>&1; then
    (cd build-san && ctest --output-on-failure -j"$(nproc)") 2>&1 | tee "$logs/san.log" || status=1
    count_ctest "$logs/san.log"
  else
    tail -n 30 "$logs/san-build.log"
    echo "the sanitizer build failed"
    failed=$((failed + 1)) status=1
  fi
fi

if wants fuzz; then
  echo "== fuzz targets, 30 s each (build-fuzz)"
  JOBS="$(nproc)" bench/fuzz/run.sh 30 2>&1 | tee "$logs/fuzz.log" || status=1
  passed=$((passed + $(grep -c '^PASS ' "$logs/fuzz.log")))
  failed=$((failed + $(grep -c '^FAIL ' "$logs/fuzz.log")))
fi

node_tests() {  # name, then the command
  local name=$1 out; shift
  out=$(mktemp)
  "$@" 2>&1 | tee "$out" || status=1
  cat "$out" >> "$logs/$name.log"
  count_node "$out"
  rm -f "$out"
}
# Page files run side by side where node can bound it; window files one at a time, since
# they share one X server and its key grabs.
parallel=()
node --help 2>/dev/null | grep -q -- '--test-concurrency' && parallel=(--test-concurrency="$(nproc)")
: > "$logs/page.log"; : > "$logs/gui.log"
if wants page; then
  echo "== page tests"
  node_tests page node --test --test-reporter=tap "${parallel[@]}" tests/page/*.test.mjs
fi
if wants gui; then
  echo "== gui tests"
  for f in tests/gui/*.test.mjs; do
    node_tests gui xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
      node --test --test-reporter=tap "$f"
  done
fi

[ "$failed" -eq 0 ] || status=1
echo "all: $passed passed, $failed failed"
exit $status
