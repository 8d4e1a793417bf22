#!/usr/bin/env bash
# Builds Larkspan with warnings as errors and runs every test: the suite
# under the sanitizers, a short fuzzing run, then the suite as shipped.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)

# The whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own; any report fails.
cmake -S . -B build-sanitize -DLARKSPAN_BUILD_TESTS=ON -DLARKSPAN_WARNINGS_AS_ERRORS=ON \
    -DLARKSPAN_SANITIZE=ON
cmake --build build-sanitize --parallel "$jobs"
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"

# A short run of each fuzzer.
scripts/fuzz.sh 30

# The benchmarks are built here so that they keep building; they run only
# from scripts/bench.sh.
cmake -S . -B build -DLARKSPAN_BUILD_TESTS=ON -DLARKSPAN_WARNINGS_AS_ERRORS=ON \
    -DLARKSPAN_BUILD_BENCH=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"
