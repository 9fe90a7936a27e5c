#!/usr/bin/env bash
# Builds and runs the whole test suite: a Release build, then the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer (no recovery, leak
# checking on), then the loader's fuzz target on its corpus when clang's
# libFuzzer is present. Stops at the first failure.
#
#   bash tests/check.sh            everything
#   FUZZ_SECONDS=0 bash tests/check.sh   replay the corpus only, no new fuzzing
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMAXBIP_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

if [ -x tests/fuzz/run.sh ]; then
  bash tests/fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
