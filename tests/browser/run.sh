#!/bin/sh
# Runs the browser tests of the salon front end against the program built in build-test/dist and,
# for the Hardware screen, the print scheduler fixture built in build-test/tests.
# Skips (successfully) only when chromium is not installed.
set -eu
cd "$(dirname "$0")"
CHROMIUM="${TAVORA_CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$CHROMIUM" ]; then
  echo "browser tests skipped: $CHROMIUM is not installed"
  exit 0
fi
PROGRAM="${TAVORA_SALON_BIN:-../../build-test/dist/tavora-salon}"
if [ -z "${TAVORA_TEST_URL:-}" ] && [ ! -x "$PROGRAM" ]; then
  echo "browser tests: $PROGRAM was not built (run scripts/test.sh)" >&2
  exit 1
fi
FIXTURE="${TAVORA_HARDWARE_FIXTURE:-../../build-test/tests/hardware_fixture}"
if [ -z "${TAVORA_TEST_URL:-}" ] && [ ! -x "$FIXTURE" ]; then
  echo "browser tests: $FIXTURE was not built (run scripts/test.sh)" >&2
  exit 1
fi
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test --test-concurrency=1 .
