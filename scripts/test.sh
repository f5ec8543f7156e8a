#!/usr/bin/env bash
# Builds everything with assertions on and runs every test. Runs again quickly when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests

build=build/tests
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DWRTX_WARNINGS_AS_ERRORS=ON -DWRTX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
