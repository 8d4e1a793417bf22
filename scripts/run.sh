#!/usr/bin/env bash
# Builds Larkspan and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build -DLARKSPAN_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"
echo "The study core is built; the window is not part of this build yet, so there is nothing to start."
