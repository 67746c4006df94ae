#!/bin/sh
# Builds the request fuzz target with clang (libFuzzer, address and undefined-behaviour
# sanitizers; build folder build-fuzz, or TAVORA_FUZZ_BUILD) and runs it for the given number of
# seconds.
#
#   scripts/fuzz.sh 60           the test command's short run: starts from the seeds (one valid
#                                request per route) and a copy of tests/fuzz/corpus, so the
#                                tree stays clean; fails on any crash, leak, timeout or
#                                undefined behaviour
#   scripts/fuzz.sh 3600 --keep  the long run by hand: afterwards the inputs it found are merged
#                                into tests/fuzz/corpus, minimised (only inputs that add coverage)
#
# A finding is written to build-fuzz/findings/ (crash-*, leak-*, timeout-*); replay it with
#   build-fuzz/tests/fuzz/request_fuzzer build-fuzz/findings/<file>
set -eu
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
KEEP="${2:-}"
# TAVORA_FUZZ_BUILD names a folder already configured with -DTAVORA_FUZZ=ON (the test command's
# build-test, whose sanitizer build carries the fuzz target); by default the optimised fuzz
# build of its own, which finds more per minute in a long run.
BUILD_DIR="${TAVORA_FUZZ_BUILD:-build-fuzz}"
FUZZER="$BUILD_DIR/tests/fuzz/request_fuzzer"

if [ -z "${TAVORA_FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVORA_FUZZ=ON -DTAVORA_TESTS=OFF -DTAVORA_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD_DIR" --target request_fuzzer

RUN_DIR="$BUILD_DIR/fuzz-run"
rm -rf "$RUN_DIR"
mkdir -p "$RUN_DIR/corpus" "$BUILD_DIR/findings"
cp tests/fuzz/corpus/* "$RUN_DIR/corpus/" 2>/dev/null || true

# max_len: whole requests with their JSON bodies fit in 16 KiB, and the per-input database copy
# keeps longer inputs from adding coverage anyway. timeout: a sign-in hashes its PIN on purpose
# slowly; an input of four such requests still ends within seconds.
# Each input copies a small shop folder and opens its database: in memory when possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
LOG="$BUILD_DIR/fuzz-last.log"
set +e
"$FUZZER" "$RUN_DIR/corpus" tests/fuzz/seeds -dict=tests/fuzz/request.dict \
  -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$BUILD_DIR/findings/" >"$LOG" 2>&1
status=$?
set -e
# Answers of 500 are not crashes but refusals no route foresaw: shown for whoever reads the run.
grep '^500: \|^stat::\|^Done\|INITED' "$LOG" || true
if [ "$status" -ne 0 ]; then
  grep -A40 'ERROR\|runtime error' "$LOG" | head -80 >&2 || true
  echo "fuzz: a finding was written to $BUILD_DIR/findings/ (log: $LOG)" >&2
  exit 1
fi

if [ "$KEEP" = "--keep" ]; then
  # The seeds go first into the merged folder, so the corpus keeps only what they do not cover.
  MERGED="$BUILD_DIR/fuzz-merged"
  rm -rf "$MERGED"
  mkdir -p "$MERGED"
  cp tests/fuzz/seeds/* "$MERGED/"
  "$FUZZER" -merge=1 -max_len=16384 -timeout=30 "$MERGED" tests/fuzz/corpus "$RUN_DIR/corpus" \
    >"$BUILD_DIR/fuzz-merge.log" 2>&1
  for seed in tests/fuzz/seeds/*; do rm -f "$MERGED/$(basename "$seed")"; done
  rm -f tests/fuzz/corpus/*
  cp "$MERGED"/* tests/fuzz/corpus/ 2>/dev/null || true
  echo "fuzz: tests/fuzz/corpus now holds $(ls tests/fuzz/corpus | wc -l) inputs"
fi
