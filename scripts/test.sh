#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds Larkspan with warnings as errors and runs every test: the suite
# under the sanitizers, a short fuzzing run, then the suite on the Release
# build, which is the one shipped. Run as root, it then runs the Release
# suite once more as an ordinary user, on a copy of the tree that user may
# write, since most people who run it, and every Debian package build, are
# not root, and file permissions mean nothing to root.
#
#   scripts/test.sh            every phase
#   scripts/test.sh --release  only the Release build and its suite
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_node

only_release=false
case "${1:-}" in
    "") ;;
    --release) only_release=true ;;
    *)
        echo "usage: scripts/test.sh [--release]" >&2
        exit 2
        ;;
esac

jobs=$(nproc)

# Each phase says what it is about to do, and when since the start: the
# builds are loud, but the fuzz runs and some test runs are quiet for a while.
phase() {
    printf '\n=== [%s, %d s in] %s\n' "$(date +%T)" "$SECONDS" "$*"
}

# The configuration that is shipped: Release, with warnings as errors. The
# benchmarks are built here so that they keep building; they run only from
# scripts/bench.sh.
release_suite() {
    phase "Building the Release configuration in build/"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLARKSPAN_BUILD_TESTS=ON \
        -DLARKSPAN_WARNINGS_AS_ERRORS=ON -DLARKSPAN_BUILD_BENCH=ON
    cmake --build build --parallel "$jobs"
    phase "Running the suite on the Release build as $(id -un)"
    ctest --test-dir build --output-on-failure --parallel "$jobs"
}

if $only_release; then
    release_suite
    exit 0
fi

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

# Under ThreadSanitizer: the picture decoder's threads, the window's
# hand-over, the program's end with those threads at work, studies written
# on two threads at once, and the voice's worker with its engine, fake and
# real.
phase "Building the threaded tests with ThreadSanitizer in build-threads/"
cmake -S . -B build-threads -DLARKSPAN_BUILD_TESTS=ON -DLARKSPAN_WARNINGS_AS_ERRORS=ON \
    -DLARKSPAN_SANITIZE_THREADS=ON
cmake --build build-threads --parallel "$jobs" --target window_tests picture_tests app_tests \
    study_tests read_aloud_tests speech_service_tests larkspan quit_probe
phase "Running the threaded tests under ThreadSanitizer"
ctest --test-dir build-threads --output-on-failure --parallel "$jobs" \
    -R 'Picture|LookAhead|BusyMachine|DecodeBudget|QuitTest|X11Clipboard|LateStudy|OnTwoThreads|ReadAloudSound|ReadAloudFake|SpeechService'

# A short run of each fuzzer.
phase "Building the fuzzers in build-fuzz/ and running each for 30 seconds"
scripts/fuzz.sh 30

release_suite

if [ "$(id -u)" -eq 0 ]; then
    scripts/test-as-user.sh
fi
phase "Every phase passed"
