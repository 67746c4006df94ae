#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then runs the HTTP-level tests again under ThreadSanitizer (their own build folder), so a data
# race between connection threads fails the run, then fuzzes the request pipeline for a minute.
# The checked builds use clang, which compiles them in half the time GCC takes; the program
# the shop runs is built by scripts/run.sh with the system's default compiler.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
export CC=clang CXX=clang++
# No benchmarks here: they are never run under the sanitizers (the run build compiles them).
# The request fuzz target is built in the same folder, with the same sanitizers.
./scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DTAVORA_SANITIZE=ON -DTAVORA_BENCH=OFF \
  -DTAVORA_FUZZ=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-test --output-on-failure -j2
# Crash safety, short form: sales posted while the program is killed with SIGKILL and restarted
# (the long form is run by hand, see README "Crash safety").
python3 scripts/crash_safety.py --program build-test/dist/tavora-salon --rounds 4 --backup-rounds 4
# The front end: lint and the unit tests of its pure helpers (npm packages pinned by the lock file).
( cd ui && { [ -d node_modules/eslint ] || npm ci --no-audit --no-fund --loglevel=error; } &&
  npx --no-install eslint src test && node --test test/ )

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVORA_SANITIZE=thread \
  -DTAVORA_BENCH=OFF
cmake --build build-tsan --target server_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" build-tsan/tests/server_tests

# Whole HTTP requests for every route through the request pipeline, for one minute (libFuzzer,
# the target of build-test); any crash, leak or undefined behaviour fails the run.
TAVORA_FUZZ_BUILD=build-test ./scripts/fuzz.sh 60

if [ -x tests/browser/run.sh ]; then tests/browser/run.sh; fi
