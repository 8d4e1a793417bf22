#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds Larkspan with warnings as errors and runs every test: the suite
# under the sanitizers, a short fuzzing run, then the suite on the Release
# build, which is the one shipped.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc)

# Each phase says what it is about to do: the builds are loud, but the fuzz
# runs and some test runs are quiet for a while.
phase() {
    printf '\n=== %s\n' "$*"
}

# The C++ files keep the committed style, so that nobody has to ask for it.
phase "Checking that the C++ files follow .clang-format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    echo "not a git checkout: skipped"
fi

# The whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own; any report fails.
phase "Building the sanitized suite in build-sanitize/"
cmake -S . -B build-sanitize -DLARKSPAN_BUILD_TESTS=ON -DLARKSPAN_WARNINGS_AS_ERRORS=ON \
    -DLARKSPAN_SANITIZE=ON
cmake --build build-sanitize --parallel "$jobs"
phase "Running the suite under the sanitizers"
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"

# The threads under ThreadSanitizer: the picture decoder's and the
# window's hand-over, and the voice's worker with its engine, fake and real.
phase "Building the window's and the voice's tests with ThreadSanitizer in build-threads/"
cmake -S . -B build-threads -DLARKSPAN_BUILD_TESTS=ON -DLARKSPAN_WARNINGS_AS_ERRORS=ON \
    -DLARKSPAN_SANITIZE_THREADS=ON
cmake --build build-threads --parallel "$jobs" --target window_tests picture_tests \
    read_aloud_tests speech_service_tests
phase "Running the threaded tests under ThreadSanitizer"
ctest --test-dir build-threads --output-on-failure --parallel "$jobs" \
    -R 'Picture|LookAhead|BusyMachine|DecodeBudget|ReadAloudSound|ReadAloudFake|SpeechService'

# A short run of each fuzzer.
phase "Building the fuzzers in build-fuzz/ and running each for 30 seconds"
scripts/fuzz.sh 30

# The configuration that is shipped: Release, with warnings as errors. The
# benchmarks are built here so that they keep building; they run only from
# scripts/bench.sh.
phase "Building the Release configuration in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLARKSPAN_BUILD_TESTS=ON \
    -DLARKSPAN_WARNINGS_AS_ERRORS=ON -DLARKSPAN_BUILD_BENCH=ON
cmake --build build --parallel "$jobs"
phase "Running the suite on the Release build"
ctest --test-dir build --output-on-failure --parallel "$jobs"
