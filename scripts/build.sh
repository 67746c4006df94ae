#!/bin/sh
# Configures and builds into the given folder (default build/) with the given CMake options.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
shift 2>/dev/null || true
cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
cmake --build "$BUILD_DIR"
