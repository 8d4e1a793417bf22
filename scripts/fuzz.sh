#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds the fuzzers with clang and runs each for a short while (30 seconds
# unless given another number) over a seed corpus made in code. Fails when a
# fuzzer finds a crash; what it found is kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
seconds=${1:-30}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DLARKSPAN_BUILD_FUZZERS=ON \
    -DLARKSPAN_BUILD_WINDOW=OFF -DLARKSPAN_BUILD_TESTS=OFF -DLARKSPAN_WARNINGS_AS_ERRORS=ON
cmake --build build-fuzz --parallel "$(nproc)"

corpus=build-fuzz/corpus
findings=build-fuzz/findings
mkdir -p "$findings"
build-fuzz/fuzz/fuzz_seeds "$corpus"

fuzzers=(study_text step_text study_check jpeg_scans)
# The importer's, where Qt Core was found to build them.
for fuzzer in import_text import_zip import_xml import_anki; do
    if [ -x "build-fuzz/fuzz/${fuzzer}_fuzzer" ]; then
        fuzzers+=("$fuzzer")
    fi
done
echo "Fuzzing ${fuzzers[*]} side by side for $seconds seconds; nothing is shown until they end"
pids=()
for fuzzer in "${fuzzers[@]}"; do
    build-fuzz/fuzz/${fuzzer}_fuzzer -max_total_time="$seconds" -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/$fuzzer-" "$corpus/$fuzzer" \
        >"build-fuzz/$fuzzer.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!fuzzers[@]}"; do
    fuzzer=${fuzzers[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "build-fuzz/$fuzzer.log" || true)
        echo "fuzzer $fuzzer: ${runs:-done}, nothing found"
    else
        echo "fuzzer $fuzzer FAILED; see build-fuzz/$fuzzer.log and $findings/" >&2
        tail -n 40 "build-fuzz/$fuzzer.log" >&2
        status=1
    fi
done
exit "$status"
