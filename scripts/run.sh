#!/bin/sh
# Builds the back office and starts it (pass --headless to run without a window).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DTAVORA_TESTS=OFF
exec ./build/dist/tavora-salon "$@"
