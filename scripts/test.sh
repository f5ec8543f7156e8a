#!/usr/bin/env bash
# Builds everything with assertions on and runs every test. Runs again quickly when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests

build=build/tests
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DWRTX_WARNINGS_AS_ERRORS=ON -DWRTX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 900

# The fuzzers: a clang tree of their own, everything under the address and undefined-behaviour
# sanitizers, each fuzzer given a bounded run from seeds the processor writes itself.
fuzz=build/fuzz
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$fuzz" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS_RELEASE="-O1 -g" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g" \
      -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
      -DWRTX_BUILD_PLUGINS=OFF -DWRTX_BUILD_TESTS=OFF -DWRTX_BUILD_BENCHMARKS=OFF -DWRTX_BUILD_FUZZERS=ON >/dev/null
cmake --build "$fuzz" -j"$(nproc)" --target StateFuzzer PresetFileFuzzer fuzz_seeds
ctest --test-dir "$fuzz" --output-on-failure -j"$(nproc)" --timeout 900
