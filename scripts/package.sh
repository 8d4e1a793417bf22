#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds the Debian package of Larkspan, installed under /usr, in
# build-package/ and prints the name of the .deb. Install it with
#   sudo apt install ./build-package/larkspan_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# Debian's own compiler and linker flags, hardening included, as a build by
# Debian's tools would get them. CMake does not read CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"

# A folder of its own: the flags are read only when it is first configured.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DLARKSPAN_BUILD_TESTS=OFF -DLARKSPAN_WARNINGS_AS_ERRORS=ON
cmake --build build-package --parallel "$(nproc)"
(cd build-package && cpack -G DEB)
ls build-package/larkspan_*.deb
