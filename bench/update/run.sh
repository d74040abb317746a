#!/usr/bin/env bash
# Throughput of install_update's download and verify for a 50 MB body from the local
# HTTPS test server, beside curl plus sha256sum on the same file; peak memory of each
# through /usr/bin/time -v. Needs a configured build (BUILD, default build/).
#   bench/update/run.sh            RUNS=7 SIZE=50000000 by default
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v curl >/dev/null || { echo "bench/update needs curl (apt-get install curl) to compare with" >&2; exit 2; }
build=${BUILD:-build}
runs=${RUNS:-7}
size=${SIZE:-50000000}
cmake --build "$build" --target update_bench >/dev/null
bench="$build/tests/updater/update_bench"

work=$(mktemp -d)
server_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/certs" "$work/root"
sh tests/updater/make_certs.sh "$work/certs"
ca="$work/certs/ca.pem"
head -c "$size" /dev/urandom >"$work/root/body"
head -c 1000000 /dev/urandom >"$work/root/floor"
sum=$(sha256sum "$work/root/body" | cut -d' ' -f1)
floor_sum=$(sha256sum "$work/root/floor" | cut -d' ' -f1)

mkfifo "$work/in"
node tests/updater/https_server.mjs "$work/certs" "$work/root" <"$work/in" >"$work/ports" &
server_pid=$!
exec 3>"$work/in"
for _ in $(seq 100); do grep -q https "$work/ports" 2>/dev/null && break; sleep 0.05; done
port=$(grep -o '"https":[0-9]*' "$work/ports" | cut -d: -f2)
url="https://127.0.0.1:$port/file/body"

now_ms() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }
peak_kb() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Warm up the server, the page cache and the certificate files.
"$bench" "$url" "$sum" "$ca" >/dev/null
curl -sS --cacert "$ca" -o /dev/null "$url"

: >"$work/ours_in" >"$work/ours_growth" >"$work/ours_wall" >"$work/pipe" >"$work/file" >"$work/ours_kb" >"$work/pipe_kb"
for _ in $(seq "$runs"); do
  t0=$(now_ms)
  /usr/bin/time -v "$bench" "$url" "$sum" "$ca" >"$work/out" 2>"$work/time"
  t1=$(now_ms)
  awk '/^download/ {print $2}' "$work/out" >>"$work/ours_in"
  awk '/^peak growth/ {print $3}' "$work/out" >>"$work/ours_growth"
  echo $((t1 - t0)) >>"$work/ours_wall"
  peak_kb "$work/time" >>"$work/ours_kb"

  t0=$(now_ms)
  got=$(/usr/bin/time -v -o "$work/time" sh -c "curl -sS --cacert '$ca' '$url' | sha256sum" | cut -d' ' -f1)
  t1=$(now_ms)
  [ "$got" = "$sum" ] || { echo "curl | sha256sum gave $got" >&2; exit 1; }
  echo $((t1 - t0)) >>"$work/pipe"
  peak_kb "$work/time" >>"$work/pipe_kb"

  t0=$(now_ms)
  curl -sS --cacert "$ca" -o "$work/download" "$url"
  got=$(sha256sum "$work/download" | cut -d' ' -f1)
  t1=$(now_ms)
  [ "$got" = "$sum" ] || { echo "curl then sha256sum gave $got" >&2; exit 1; }
  echo $((t1 - t0)) >>"$work/file"
  rm -f "$work/download"
done
/usr/bin/time -v "$bench" "https://127.0.0.1:$port/file/floor" "$floor_sum" "$ca" >"$work/out" 2>"$work/time"
floor_kb=$(peak_kb "$work/time")
floor_growth=$(awk '/^peak growth/ {print $3}' "$work/out")

ours_in=$(median <"$work/ours_in")
ours_wall=$(median <"$work/ours_wall")
pipe=$(median <"$work/pipe")
file=$(median <"$work/file")
ours_kb=$(sort -n "$work/ours_kb" | tail -n 1)
pipe_kb=$(sort -n "$work/pipe_kb" | tail -n 1)
ours_growth=$(sort -n "$work/ours_growth" | tail -n 1)
mb=$(awk -v s="$size" 'BEGIN {printf "%.1f", s / 1e6}')
rate() { awk -v s="$size" -v ms="$1" 'BEGIN {printf "%.0f MB/s", s / 1e3 / ms}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

mkdir -p bench/out
{
  echo "update download + verify, $mb MB body, median of $runs runs ($(date -u +%F), $(nproc) cores)"
  printf '  %-44s %8s ms  %s\n' "install_update's download+verify (in process)" "$ours_in" "$(rate "$ours_in")"
  printf '  %-44s %8s ms  %s\n' "the same, whole process" "$ours_wall" "$(rate "$ours_wall")"
  printf '  %-44s %8s ms  %s\n' "curl | sha256sum" "$pipe" "$(rate "$pipe")"
  printf '  %-44s %8s ms  %s\n' "curl -o file, then sha256sum file" "$file" "$(rate "$file")"
  echo "  ratio, whole process / curl | sha256sum:      $(ratio "$ours_wall" "$pipe")"
  echo "  ratio, whole process / curl then sha256sum:   $(ratio "$ours_wall" "$file")"
  echo "peak memory (maximum resident set size)"
  printf '  %-44s %8s kB\n' "install download, $mb MB body: whole process" "$ours_kb"
  printf '  %-44s %8s kB\n' "  of it added by the download" "$ours_growth"
  printf '  %-44s %8s kB\n' "install download, 1 MB body: whole process" "$floor_kb"
  printf '  %-44s %8s kB\n' "  of it added by the download" "$floor_growth"
  printf '  %-44s %8s kB\n' "the body itself" "$((size / 1024))"
  printf '  %-44s %8s kB\n' "curl | sha256sum (largest process)" "$pipe_kb"
} | tee bench/out/update.txt
