#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds Larkspan with its benchmarks and runs them under Xvfb. Prints the
# table and writes build/bench/results.json. Takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# GoogleTest too: the build folder is the test command's, which builds the tests.
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" \
    "${BENCH_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLARKSPAN_BUILD_BENCH=ON
cmake --build build --parallel "$(nproc)" --target larkspan_bench larkspan_import_bench

# A display of its own, so that nothing else on the screen takes a share.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "Linux $(uname -r), Qt $(dpkg-query -W -f='${Version}' qt6-base-dev)"
DISPLAY=$display QT_QPA_PLATFORM=xcb build/bench/larkspan_bench build/bench/work \
    build/bench/results.json

# The importer's figure needs no display: KVTML files in, studies out,
# against xmllint reading the same files.
echo
build/bench/larkspan_import_bench /usr/share/apps/kvtml build/bench/work \
    build/bench/import_results.json
