#!/bin/sh
# Load benchmark of the real program: 100,000 requests of state reads mixed with sales, against
# 100,000 requests for one static file in the same run and the same process. Reports requests
# per second, p50/p99 latency and the program's resident memory before and after each phase,
# and every figure of the mixed phase as a ratio of the static one; then state reads alone with
# staff access off and on, the second as a ratio of the first.
#
#   bench/load/run.sh [program]      (default: build/dist/tavora-salon, a release build)
# Environment: TOTAL_REQUESTS (100000), CONNECTIONS (16), THREADS (2), SALE_EVERY (10).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../../build/dist/tavora-salon}"
TOTAL_REQUESTS="${TOTAL_REQUESTS:-100000}"
CONNECTIONS="${CONNECTIONS:-16}"
THREADS="${THREADS:-2}"
SALE_EVERY="${SALE_EVERY:-10}"
export TOTAL_REQUESTS THREADS SALE_EVERY
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup.sh" >&2; exit 1; }

app="$(mktemp -d)"
out="$app/program.log"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$app"; }
trap cleanup EXIT INT TERM
mkdir -p "$app/ui"
# A static file about the size of a small day's state answer.
head -c 6000 /dev/zero | tr '\0' 'x' > "$app/ui/index.html"

TAVORA_APP_DIR="$app/" ASAN_OPTIONS=detect_leaks=0 "$program" --headless >"$out" 2>&1 &
pid=$!
url=""
for _ in $(seq 1 300); do
  url="$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$out" | head -n 1 || true)"
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "the program did not start" >&2; cat "$out" >&2; exit 1; }

product="$(curl -s -H 'Content-Type: application/json' -d \
  '{"productName":"Load Serum","sku":"LOAD-1","sellingPriceKES":900,"stockQty":10000000}' \
  "$url/api/product" | sed -n 's/.*"productId":\([0-9]*\).*/\1/p')"
[ -n "$product" ] || { echo "could not add the product" >&2; exit 1; }
export PRODUCT_ID="$product"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

phase() {  # phase MODE [LABEL]: runs wrk and prints "rps p50 p99 requests errors rss_before rss_after"
  label="${2:-$1}"
  before="$(rss_kb)"
  done_dir="$app/done-$label"
  mkdir -p "$done_dir"
  MODE="$1" DONE_DIR="$done_dir" wrk -t"$THREADS" -c"$CONNECTIONS" -d3600s --timeout 30s \
    -s "$here/requests.lua" "$url" >"$app/wrk-$label.txt" &
  wrk_pid=$!
  while [ "$(ls "$done_dir" | wc -l)" -lt "$THREADS" ] && kill -0 "$wrk_pid" 2>/dev/null; do
    sleep 0.05
  done
  kill -INT "$wrk_pid" 2>/dev/null || true
  wait "$wrk_pid" || true
  line="$(sed -n 's/^RESULT //p' "$app/wrk-$label.txt")"
  echo "$line $before $(rss_kb)"
}

static="$(phase static)"
mix="$(phase mix)"
# State reads with staff access off, then on (every read names a signed-in session): the gate's
# cost is the difference.
open_state="$(phase state)"
TOKEN="$(curl -s -H 'Content-Type: application/json' -d \
  '{"enabled":true,"users":[{"id":"usr-admin","name":"Owner","username":"admin","roleId":"admin","active":true,"pin":"2468"}]}' \
  "$url/api/tavora/rbac/save" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')"
[ -n "$TOKEN" ] || { echo "could not turn staff access on" >&2; exit 1; }
export TOKEN
gated_state="$(phase state gated)"
echo "$static" "$mix" | awk -v total="$TOTAL_REQUESTS" -v conns="$CONNECTIONS" '{
  printf "%d requests per phase, %d connections\n", total, conns
  printf "%-8s %10s %9s %9s %8s %12s %12s\n", "phase", "req/s", "p50 ms", "p99 ms", "errors", "RSS before", "RSS after"
  printf "%-8s %10.0f %9.2f %9.2f %8d %9.1f MB %9.1f MB\n", "static", $1, $2, $3, $5, $6/1024, $7/1024
  printf "%-8s %10.0f %9.2f %9.2f %8d %9.1f MB %9.1f MB\n", "mix", $8, $9, $10, $12, $13/1024, $14/1024
  printf "mix/static: req/s %.2fx, p50 %.2fx, p99 %.2fx, RSS after %.2fx (growth %+.1f MB vs %+.1f MB)\n",
    $8/$1, $9/$2, $10/$3, $14/$7, ($14-$13)/1024, ($7-$6)/1024
}'
echo "$open_state $gated_state" | awk '{
  printf "%-8s %10.0f %9.2f %9.2f %8d\n", "state", $1, $2, $3, $5
  printf "%-8s %10.0f %9.2f %9.2f %8d\n", "gated", $8, $9, $10, $12
  printf "gated/state (staff access on/off): req/s %.2fx, p50 %.2fx, p99 %.2fx\n", $8/$1, $9/$2, $10/$3
}'
