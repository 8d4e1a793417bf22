#!/usr/bin/env bash
# Builds Larkspan and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}"

cmake -S . -B build -DLARKSPAN_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"

# Started from the build folder, the program keeps its library beside itself.
# On the first run only, give it the sample studies to show.
program_folder=build/app
if ! find "$program_folder" -maxdepth 1 -iname qna -type d | grep -q .; then
    mkdir "$program_folder/QNA"
    cp build/examples/*.qna "$program_folder/QNA/"
    if ! find "$program_folder" -maxdepth 1 -iname default.ini | grep -q .; then
        cp build/examples/mathematics.qna "$program_folder/default.ini"
    fi
fi
exec "$program_folder/larkspan"
