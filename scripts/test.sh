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

# The same tests again in a clang tree built under the address and undefined-behaviour sanitizers
# (the plug-in binaries and the host that loads them included), then the three fuzzers, each given a
# bounded run from seeds that the processor and the signing tool write. Leaves out the real-time
# check and jalv, which need processes of their own kind.
sanitized=build/sanitize
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$sanitized" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" -DWRTX_SANITIZED=ON \
      -DWRTX_BUILD_BENCHMARKS=OFF -DWRTX_BUILD_FUZZERS=ON >/dev/null
cmake --build "$sanitized" -j"$(nproc)"
ctest --test-dir "$sanitized" --output-on-failure -j"$(nproc)" --timeout 1500

# The layers below the plug-in formats under the thread sanitizer: the swell's loader thread, the
# MIDI learn queue and the processor's message-thread reports run on real threads there.
threads=build/tsan
cmake -S . -B "$threads" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DWRTX_SANITIZED=ON \
      -DWRTX_BUILD_PLUGINS=OFF -DWRTX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$threads" -j"$(nproc)" --target wrtx_dsp_tests wrtx_engine_tests wrtx_core_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$threads" --output-on-failure -j"$(nproc)" --timeout 1500 \
      -R '^wrtx_(dsp|engine|core)_tests$'
