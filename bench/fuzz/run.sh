#!/usr/bin/env bash
# bench/fuzz/run.sh [SECONDS [TARGET...]]
# Builds the libFuzzer targets (clang, ASan+UBSan) in build-fuzz/ and runs each (or the
# TARGETs named) for SECONDS (default 600), one after the other, seeded from
# tests/fuzz/corpus/<target>/. Prints executions and coverage per target and one
# "PASS target" or "FAIL target" line each; exits 1 when any target failed.
# Inputs that broke a property or crashed land in build-fuzz/artifacts/<target>/.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
targets=(fuzz_settings fuzz_manifest fuzz_version fuzz_panic_key fuzz_bridge_message)
[ $# -gt 1 ] && targets=("${@:2}")
out=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBRIK_FUZZ=ON \
  >/dev/null || { for t in "${targets[@]}"; do echo "FAIL $t (configure)"; done; exit 1; }
cmake --build "$out" -j"${JOBS:-4}" --target "${targets[@]}" >"$out/fuzz-build.log" 2>&1 || {
  tail -n 30 "$out/fuzz-build.log"
  for t in "${targets[@]}"; do echo "FAIL $t (build)"; done
  exit 1
}

status=0
printf '%-22s %10s %9s %6s %7s %7s  %s\n' target executions "exec/s" cov ft corpus result
for t in "${targets[@]}"; do
  work="$out/corpus/$t" artifacts="$out/artifacts/$t/" log="$out/$t.log"
  mkdir -p "$work" "$artifacts"
  # The working corpus grows from run to run; the seeds stay as they are in the tree.
  ASAN_OPTIONS=detect_leaks=1 "$out/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "tests/fuzz/corpus/$t" \
    >"$log" 2>&1
  rc=$?
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
  rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  corpus=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")
  result=PASS
  [ "$rc" -eq 0 ] || { result=FAIL; status=1; }
  printf '%-22s %10s %9s %6s %7s %7s  %s\n' "$t" "${runs:--}" "${rate:--}" "${cov:--}" "${ft:--}" \
    "${corpus:--}" "$result"
  if [ "$result" = FAIL ]; then
    grep -E 'property failed|ERROR: |SUMMARY: ' "$log" | head -n 5 | sed 's/^/    /'
    ls "$artifacts" | sed 's/^/    artifact: /'
  fi
  echo "$result $t"
done
exit $status
